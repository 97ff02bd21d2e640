import { handInputHint, handName } from './dualHandLabels';

describe('hand labels', () => {
  it.each([
    ['left', { left: 'F19', right: 'F20' }, 'A／左踏板'],
    ['right', { left: 'F19', right: 'F20' }, 'L／右踏板'],
    ['right', { left: 'F19' }, 'L'],
  ] as const)('%s with pedals %j hints %s', (hand, pedals, hint) => {
    expect(handInputHint(hand, { left: 'KeyA', right: 'KeyL' }, pedals)).toBe(hint);
  });

  it('names the hands', () => {
    expect([handName('left'), handName('right')]).toEqual(['左手', '右手']);
  });
});
