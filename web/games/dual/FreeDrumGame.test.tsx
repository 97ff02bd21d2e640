import { act, fireEvent, render, screen } from '@testing-library/react';
import { DUAL_HAND_BINDINGS_KEY } from '../../engine/dualRhythmDeviceBindings';
import { FakeAudioContext } from '../../engine/testing/fakeAudio';
import { installFakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { installFakeHost, type FakeHost } from '../../host/testing/fakeHost';
import { defaultDualConfig } from './dualRhythmConfig';
import FreeDrumGame, { freeDrumVolume } from './FreeDrumGame';

let installed: InstalledClock;
let host: FakeHost | undefined;

beforeEach(() => {
  installed = installFakeClock();
});
afterEach(() => {
  host?.uninstall();
  host = undefined;
  installed.restore();
  localStorage.clear();
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 8; i += 1) await Promise.resolve();
  });

function setup(effectsVolume = 100) {
  const cancel = vi.fn();
  const view = render(<FreeDrumGame config={{ ...defaultDualConfig, leftVoice: 'tom', rightVoice: 'hihat' }} effectsVolume={effectsVolume} cancel={cancel} />);
  const pad = (name: string) => screen.getByRole('button', { name });
  const press = async (name: string) => {
    fireEvent.click(pad(name));
    await flush();
  };
  return { ...view, cancel, pad, press };
}

it.each([
  [120, false, 120], [0, false, 0], [0, true, 100],
])('effects volume %i with the sound switched on %s plays at %i', (effects, on, volume) => {
  expect(freeDrumVolume(effects, on)).toBe(volume);
});

describe('FreeDrumGame', () => {
  it('sounds the hand drum at every tap, starting the audio only then', async () => {
    const game = setup();
    expect(FakeAudioContext.instances).toHaveLength(0);
    expect(game.pad('左手拍击')).toHaveTextContent('桶鼓');
    expect(game.pad('右手拍击')).toHaveTextContent('L／右踏板');
    await game.press('左手拍击');
    const context = FakeAudioContext.last;
    expect(context.sources.length).toBeGreaterThan(0);
    expect(context.sources[0].startTime).toBeCloseTo(0.005 - 0.004, 6);
    const count = context.sources.length;
    await game.press('右手拍击');
    await game.press('右手拍击');
    expect(context.sources.length).toBeGreaterThan(count);
    expect(game.pad('右手拍击').querySelector('.free-drum-flash')).not.toBeNull();
    game.unmount();
    expect(context.closed).toBe(true);
  });

  it('sounds both drums for two fingers pressed at once', async () => {
    const game = setup();
    const finger = (pointerId: number, isPrimary: boolean) =>
      Object.assign(new Event('pointerdown', { bubbles: true, cancelable: true }), { button: 0, pointerId, isPrimary });
    fireEvent(game.pad('左手拍击'), finger(1, true));
    fireEvent(game.pad('右手拍击'), finger(2, false));
    await flush();
    expect(game.pad('左手拍击').querySelector('.free-drum-flash')).not.toBeNull();
    expect(game.pad('右手拍击').querySelector('.free-drum-flash')).not.toBeNull();
  });

  it('flashes without audio while muted until the sound is switched on', async () => {
    const game = setup(0);
    expect(screen.getByRole('status')).toHaveTextContent('声音已静音');
    await game.press('左手拍击');
    expect(game.pad('左手拍击').querySelector('.free-drum-flash')).not.toBeNull();
    expect(FakeAudioContext.instances).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: '本轮打开声音' }));
    await game.press('左手拍击');
    expect(FakeAudioContext.last.sources.length).toBeGreaterThan(0);
    expect(screen.getByRole('status')).toBeEmptyDOMElement();
  });

  it('offers a retry when the audio does not start', async () => {
    FakeAudioContext.nextResume = ['fail'];
    const game = setup();
    await game.press('左手拍击');
    expect(screen.getByRole('status')).toHaveTextContent('鼓声未能启动，请重试。');
    FakeAudioContext.last.resumeOutcome = 'ok';
    fireEvent.click(screen.getByRole('button', { name: '重试声音' }));
    await flush();
    expect(screen.getByRole('status')).toBeEmptyDOMElement();
  });

  it('takes keys and bound wrist sensors, and leaves through cancel', async () => {
    host = installFakeHost();
    localStorage.setItem(DUAL_HAND_BINDINGS_KEY, JSON.stringify({ left: 'AA' }));
    const game = setup();
    await flush();
    await act(async () => {
      host?.emit('motion-tap', { peakUs: 1, latencyMs: 10 });
      host?.emit('motion-tap', { peakUs: 2, latencyMs: 10, deviceId: 'ZZ' });
    });
    expect(FakeAudioContext.instances).toHaveLength(0);
    await act(async () => host?.emit('motion-tap', { peakUs: 3, latencyMs: 10, deviceId: 'AA' }));
    await flush();
    expect(game.pad('左手拍击').querySelector('.free-drum-flash')).not.toBeNull();
    fireEvent.keyDown(window, { code: 'KeyL' });
    await flush();
    expect(game.pad('右手拍击').querySelector('.free-drum-flash')).not.toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '返回设置' }));
    expect(game.cancel).toHaveBeenCalled();
  });
});
