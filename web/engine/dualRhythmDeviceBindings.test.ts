import {
  DUAL_HAND_BINDINGS_KEY, assignSensor, handOfSensor, loadDualHandBindings, saveDualHandBindings,
} from './dualRhythmDeviceBindings';
import { breakStorage } from './testing/storage';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('DualHandBindings', () => {
  it.each<[string | null, object]>([
    [null, {}], ['{"left":"A","right":"B"}', { left: 'A', right: 'B' }], ['{"left":5,"right":"B"}', { right: 'B' }],
    ['garbage', {}], ['"A"', {}],
  ])('stored %s loads as %o', (text, bindings) => {
    if (text !== null) localStorage.setItem(DUAL_HAND_BINDINGS_KEY, text);
    expect(loadDualHandBindings()).toEqual(bindings);
  });

  it('saves, and reports a storage failure instead of throwing', () => {
    expect(saveDualHandBindings({ left: 'A' })).toBe(true);
    expect(localStorage.getItem(DUAL_HAND_BINDINGS_KEY)).toBe('{"left":"A"}');
    breakStorage();
    expect(saveDualHandBindings({ left: 'B' })).toBe(false);
    expect(loadDualHandBindings()).toEqual({});
  });

  it.each([
    [{ right: 'A' }, 'left', 'A', { left: 'A' }],
    [{ left: 'A', right: 'B' }, 'right', 'C', { left: 'A', right: 'C' }],
    [{}, 'right', 'A', { right: 'A' }],
  ] as const)('assigning %o %s ← %s gives %o', (bindings, hand, id, next) => {
    expect(assignSensor(bindings, hand, id)).toEqual(next);
    expect(handOfSensor(next, id)).toBe(hand);
  });
});
