import { scoreRecord, uploadNameOf } from '../app/gameRegistry';
import type { Participant, SessionRecord } from '../records/trainingTypes';
import { buildRhythmPackage, NO_PHONE_TEXT } from './rhythmPackage';
import { participant, session } from './testing/fixtures';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2024-05-01T08:02:00.000Z'));
});
afterEach(() => vi.useRealTimers());

function build(sessions: SessionRecord[], who: Participant = participant(), phone = '138 0013 8000', appVersion = '0.159.0') {
  return buildRhythmPackage({ participant: who, phone, sessions, product: 'rhythm', appVersion, taskName: uploadNameOf, score: scoreRecord });
}

describe('buildRhythmPackage', () => {
  it('packages the participant and its sessions, nothing more', () => {
    const pkg = build([session('s-1', { endedAt: undefined as unknown as string, mode: undefined as unknown as string })]);
    expect(pkg).toEqual({
      schema: 'corvina.training-records',
      version: 2,
      exportedAt: '2024-05-01T08:02:00.000Z',
      sourceProduct: 'rhythm',
      sourceVersion: '0.159.0',
      person: { phone: '13800138000', name: '小明', birthYear: 2015, sex: 'male' },
      participant: { localId: 'p-1', displayName: '小明' },
      records: [
        {
          localId: 's-1',
          startedAt: '2024-05-01T08:00:00.000Z',
          endedAt: null,
          dataSource: 'measured',
          task: { id: 'rhythmFruit', name: '节奏训练 · 切水果' },
          conditions: { mode: null, durationSeconds: 60, protocolVersion: 'rhythm-fruit-v1' },
          metrics: expect.any(Array),
          notes: null,
        },
      ],
    });
    const metrics = pkg.records[0].metrics;
    expect(metrics.map((m) => m.key)).toEqual(Object.keys(scoreRecord(session('s-1'))));
    expect(metrics[0]).toEqual({ key: 'completed', label: '完成题数', value: 1, unit: '题' });
  });

  it('keeps only this participant’s packaged rhythm sessions, in the given order', () => {
    const pkg = build([
      session('s-3'),
      session('other', { participantId: 'p-2' }),
      session('quick', { recordKind: 'quickExperience' }),
      session('reading', { task: 'readingSpeed' }),
      session('', {}),
      session('s-1', { task: 'rhythmColor' }),
    ]);
    expect(pkg.records.map((r) => r.localId)).toEqual(['s-3', 's-1']);
  });

  it.each<[string, Partial<Participant>, number | null, string | null]>([
    ['no birth date', { birthDate: undefined }, null, 'male'],
    ['a birth date without a year', { birthDate: 'abcd-01-01' }, null, 'male'],
    ['year 0000', { birthDate: '0000-01-01' }, null, 'male'],
    ['a female', { gender: 'female' }, 2015, 'female'],
    ['gender unspecified', { gender: 'unspecified' }, 2015, null],
  ])('reads the person for %s', (_name, change, birthYear, sex) => {
    const { person } = build([session('s-1')], participant(change));
    expect(person.birthYear).toBe(birthYear);
    expect(person.sex).toBe(sex);
  });

  it.each<[string, () => unknown, string]>([
    ['no phone', () => build([session('s-1')], participant(), ''), NO_PHONE_TEXT],
    ['a landline', () => build([session('s-1')], participant(), '010-12345678'), NO_PHONE_TEXT],
    ['a birth year before 1900', () => build([session('s-1')], participant({ birthDate: '1899-12-31' })), '出生年份不正确。'],
    ['a birth year in the future', () => build([session('s-1')], participant({ birthDate: '2025-01-01' })), '出生年份不正确。'],
    ['a task without a name', () => build([session('s-1', { task: 'rhythmNew' })]), 'JSON 包含不支持的数据类型。'],
    ['an empty application version', () => build([session('s-1')], participant(), '13800138000', ''), '来源软件版本 应为 1～80 字符的文字。'],
    ['an end before the start', () => build([session('s-1', { endedAt: '2024-05-01T07:00:00.000Z' })]), '结束时间早于开始时间。'],
  ])('fails for %s', (_name, run, message) => {
    expect(run).toThrow(message);
  });

  it('gives a package without records when nothing belongs in it', () => {
    expect(build([session('s-1', { participantId: 'p-9' })]).records).toEqual([]);
  });
});
