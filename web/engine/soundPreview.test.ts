import { installFakeClock, type InstalledClock } from './testing/fakeClock';
import { FakeAudioContext, FakeBufferSource, FakeOscillator } from './testing/fakeAudio';

let installed: InstalledClock;
beforeEach(() => {
  installed = installFakeClock();
  vi.resetModules();
});
afterEach(() => installed.restore());

describe('previews', () => {
  it('plays a click 25 ms ahead and cuts off the previous preview', async () => {
    const { previewSoundMode } = await import('./soundPreview');
    await previewSoundMode('bright', 100);
    const context = FakeAudioContext.last;
    const first = context.oscillators();
    expect(first).toHaveLength(2);
    expect(first[0].frequency.events[0].time).toBeCloseTo(0.025, 12);
    expect(first[0].gainNode?.gain.peak).toBeCloseTo(0.5, 12);
    await previewSoundMode('classic');
    expect(FakeAudioContext.instances).toHaveLength(1);
    expect(first.every((o) => o.stopCalls === 2)).toBe(true);
    expect(context.oscillators().at(-1)?.gainNode?.gain.peak).toBeCloseTo(1.8, 12);
  });

  it('plays an accented drum voice', async () => {
    const { previewDrumVoice } = await import('./soundPreview');
    await previewDrumVoice('snare');
    const [noise] = FakeAudioContext.last.sources;
    expect(noise).toBeInstanceOf(FakeBufferSource);
    expect(noise.gainNode?.gain.peak).toBeCloseTo(0.52, 12);
  });

  it('plays nothing when the context cannot be resumed', async () => {
    FakeAudioContext.nextResume = ['fail'];
    const { previewSoundMode } = await import('./soundPreview');
    await expect(previewSoundMode('wood')).resolves.toBeUndefined();
    expect(FakeAudioContext.last.sources).toHaveLength(0);
    expect(FakeOscillator).toBeDefined();
  });
});
