import { assessmentProtocolVersion } from '../records/assessmentRecords';
import { record, trialsAt } from '../records/testing/testRecords';
import type { SessionRecord } from '../records/trainingTypes';
import { homeFigures } from './homeFigures';
import { memberCountsOfSessions, memberCountsOfSummaries } from './memberCounts';
import { participantRhythmSessions } from './rootData';

const assessment = (participantId: string) => ({ ...record({ participantId, task: 'rhythm' }), protocolVersion: assessmentProtocolVersion }) as SessionRecord;

describe('each participant’s round count', () => {
  const sessions: SessionRecord[] = [
    record({ participantId: 'a', task: 'rhythm', trials: trialsAt(80, 10) }),
    record({ participantId: 'a', task: 'rhythmDrum' }),
    record({ participantId: 'a', task: 'rhythmDrive', trials: [] }),
    assessment('a'),
    record({ participantId: 'b', task: 'rhythmEnglish' }),
    record({ participantId: 'b', task: 'not-a-beat-game' }),
    assessment('c'),
  ];

  it.each([
    ['a', 3],
    ['b', 1],
    ['c', undefined],
  ])('%s: %s rounds, the count home shows over the same sessions', (id, rounds) => {
    const counts = memberCountsOfSessions(sessions);
    expect(counts.get(id)).toBe(rounds);
    expect(counts.get(id) ?? 0).toBe(homeFigures(participantRhythmSessions(sessions, id)).rounds);
  });

  it('takes the summaries’ round counts as they are', () => {
    const figures = new Map([
      ['a', { rounds: 3, accuracy: 80, tappedCount: 10, medianAbsoluteError: 12, tendency: 'early' }],
      ['b', { rounds: 0, accuracy: 0, tappedCount: 0, medianAbsoluteError: 0, tendency: '暂无数据' }],
    ]);
    expect([...memberCountsOfSummaries(figures)]).toEqual([['a', 3], ['b', 0]]);
  });
});
