import type { StoredSummary, SummaryFigures } from '../host/trainingSummary';
import { loadStartSummary } from './startSummary';

const figures: SummaryFigures = { rounds: 3, accuracy: 80, tappedCount: 12, medianAbsoluteError: 9, tendency: '偏快' };
const person = (id: string, extra: Record<string, unknown> = {}) => ({ id, name: id, createdAt: '2025-01-01T00:00:00.000Z', ...extra });
const summary = (participants: unknown[], byId: StoredSummary['figures'] = {}, meta: Record<string, unknown> = {}): StoredSummary => ({
  current: true,
  figures: byId,
  meta: { participants, ...meta },
});

describe('the start from the summaries', () => {
  it('joins the accounts’ participants in their order, completed as a full read completes them, with their figures', async () => {
    const answers: Record<string, StoredSummary> = {
      a: summary([person('p1'), person('p2', { archived: true })], { p1: figures }),
      b: summary([person('p3')]),
    };
    const start = await loadStartSummary(['a', 'b'], async (id) => answers[id]);
    expect(start?.participants.map((p) => [p.id, p.accountId, p.gender, p.archived])).toEqual([
      ['p1', 'a', 'unspecified', false],
      ['p2', 'a', 'unspecified', true],
      ['p3', 'b', 'unspecified', false],
    ]);
    expect(start?.figures.get('p1')).toEqual(figures);
    expect(start?.figures.has('p3')).toBe(false);
  });

  it.each<[string, (id: string) => Promise<StoredSummary>]>([
    ['a summary that is not current', async () => ({ current: false })],
    ['an account without a meta file', async () => ({ current: true, figures: {}, meta: null })],
    ['figures the page must count itself', async () => summary([person('p1')], { p1: null })],
    ['quick-trial participants', async () => summary([person('p1')], {}, { quickExperiences: [{ id: 'q' }] })],
    ['a participant that is not an object', async () => summary([person('p1'), 'p2'])],
    ['a host without the command', async () => Promise.reject(new Error('unknown command read_training_summary'))],
  ])('leaves the start to the whole history with %s', async (_case, read) => {
    expect(await loadStartSummary(['a'], read)).toBeUndefined();
  });
});
