import { readAudioClock } from '../../engine/audioClock';
import { asAudioContext, FakeAudioContext, FakeGain, type FakeOscillator } from '../../engine/testing/fakeAudio';
import { DRIVE_LEAD_IN_GAIN, drivePageToAudioTime, playDriveSound, scheduleDriveClick } from './driveSound';

afterEach(() => FakeAudioContext.reset());

function running(): FakeAudioContext {
  const context = new FakeAudioContext();
  context.state = 'running';
  context.currentTime = 10;
  return context;
}

describe('drivePageToAudioTime', () => {
  it('estimates from the latencies without one, and never schedules in the past', () => {
    const context = running();
    context.baseLatency = 0.01;
    context.outputLatency = 0.04;
    const mapping = readAudioClock(context, 1000);
    expect(drivePageToAudioTime(context, 1200, mapping)).toBeCloseTo(10.15);
    expect(drivePageToAudioTime(context, 900, mapping)).toBeCloseTo(10.005);
  });
});

describe('drive sounds', () => {
  it('clicks at 720 Hz with a quiet lead-in gain', () => {
    const context = running();
    const osc = scheduleDriveClick(asAudioContext(context), 11, DRIVE_LEAD_IN_GAIN) as unknown as FakeOscillator;
    expect(osc.frequency.events[0]).toEqual({ kind: 'set', value: 720, time: 11 });
    expect(osc.gainNode?.gain.events.map((e) => e.value)).toEqual([0.0315, 0.001]);
    expect([osc.startTime, osc.stopTime]).toEqual([11, 11.065]);
  });

  it.each([
    ['tap', 'sine', 340, 220],
    ['coin', 'sine', 880, 1320],
    ['crash', 'triangle', 110, 45],
  ] as const)('sweeps the %s sound', (kind, wave, from, to) => {
    const context = running();
    playDriveSound(asAudioContext(context), kind);
    const [osc] = context.oscillators();
    expect(osc.type).toBe(wave);
    expect(osc.frequency.events.map((e) => e.value)).toEqual([from, to]);
    expect((osc.connections[0] as FakeGain).gain.events.map((e) => e.value)).toEqual([0.04, 0.001]);
    expect(osc.stopTime).toBeCloseTo(10.16);
  });

  it('stays silent while the context is not running', () => {
    const context = new FakeAudioContext();
    playDriveSound(asAudioContext(context), 'coin');
    playDriveSound(null, 'coin');
    expect(context.sources).toEqual([]);
  });
});
