import { INPUT_GRACE_MS, LAG_MARGIN_MS, InputHorizon, InputLatency, type TapInput } from './inputHorizon';

describe('the latency of the input in use', () => {
  it.each<[string, boolean, Array<[TapInput, number?]>, number]>([
    ['no tap, no sensor', false, [], 0],
    ['no tap, a sensor may tap: its most', true, [], 250],
    ['key taps', true, [['keyboard']], 0],
    ['a wrist tap tells its latency', true, [['wrist', 120]], 120],
    ['the slowest of the recent wrist taps', true, [['wrist', 120], ['wrist', 40], ['wrist', 90]], 120],
    ['an old slow wrist tap is forgotten', true, [['wrist', 200], ...Array.from({ length: 8 }, (): [TapInput, number] => ['wrist', 30])], 30],
    ['latency clamped to the sensor range', true, [['wrist', 900]], 250],
    ['no latency counts 0', false, [['wrist']], 0],
    ['a key tap after wrist taps', true, [['wrist', 120], ['screen']], 0],
    ['a wrist tap after a key tap', false, [['keyboard'], ['wrist', 60]], 60],
  ])('%s', (_name, wristLive, taps, latency) => {
    const inputs = new InputLatency(wristLive);
    for (const [input, ms] of taps) inputs.note(input, ms);
    expect(inputs.ms).toBe(latency);
    expect(new InputHorizon(inputs).holdBackMs).toBe(INPUT_GRACE_MS + latency);
  });
});

describe('the host\'s word of presses queued behind a heavy scene', () => {
  it.each<[string, number, number]>([
    ['a prompt page: the grace', 4, INPUT_GRACE_MS],
    ['presses told 2.8 s late: beyond that wait', 2800, 2800 + LAG_MARGIN_MS],
  ])('%s', (_name, lag, holdBack) => {
    expect(new InputHorizon(new InputLatency(), () => null, () => lag).holdBackMs).toBe(holdBack);
  });
});

describe('a press the host saw that the page has not handled yet', () => {
  it.each<[string, number | null, number]>([
    ['none on its way: the hold-back', null, 3000 - INPUT_GRACE_MS],
    ['one made 2 s ago and still on its way: just before it', 1000, 999],
    ['one made a moment ago: the hold-back', 2990, 3000 - INPUT_GRACE_MS],
  ])('%s', (_name, pending, horizon) => {
    const h = new InputHorizon(new InputLatency(), () => pending);
    h.frame(2984);
    expect(h.frame(3000)).toBe(horizon);
  });
});

describe('the horizon of a frame', () => {
  it.each<[string, number[], number]>([
    ['no previous frame', [1000], -Infinity],
    ['steady frames: the hold-back', [1000, 1016], 1016 - INPUT_GRACE_MS],
    ['a slow page at 6 fps: the hold-back', [1000, 1167], 1167 - INPUT_GRACE_MS],
    ['after a stall: the frame before it', [1000, 4000], 1000],
    ['just after a stall: the frame before it', [1000, 1251], 1000],
  ])('%s', (_name, frames, horizon) => {
    const h = new InputHorizon();
    let last = NaN;
    for (const now of frames) last = h.frame(now);
    expect(last).toBe(horizon);
  });
});
