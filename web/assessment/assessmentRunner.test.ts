import { activeHeardClock } from '../engine/heardSounds';
import { INPUT_GRACE_MS } from '../engine/inputHorizon';
import { FakeAudioContext } from '../engine/testing/fakeAudio';
import { installFakeClock, slowSoundMaking, type FakeClock } from '../engine/testing/fakeClock';
import { assessmentTargetTimes } from './assessmentProtocol';
import type { AssessmentRecord } from './assessmentRecord';
import {
  AssessmentRunner, RESUME_TIMEOUT_MS, initialRunnerView, type AssessmentEnv, type RunnerOptions, type RunnerView,
} from './assessmentRunner';
import { runnerMessages } from './runnerTexts';

const targets = assessmentTargetTimes();
const WALL_START = Date.UTC(2026, 2, 4, 9, 30);
const BLE = { connected: true, deviceId: 'ble-1', deviceName: 'Wrist A' };
const USB = { connected: true, portName: '/dev/ttyUSB0', deviceName: 'USB Wrist' };

let clock: FakeClock;
let restore: () => void;

beforeEach(() => {
  ({ clock, restore } = installFakeClock());
});
afterEach(() => restore());

type HostCalls = Partial<Pick<AssessmentEnv, 'bluetoothStatus' | 'connectUsb' | 'createContext'>>;

function setup(options: Partial<RunnerOptions> = {}, host: HostCalls = {}) {
  const onComplete = vi.fn<(record: AssessmentRecord) => void>();
  const live: RunnerOptions = {
    participantId: 'p1', soundMode: 'classic', volume: 100, inputMode: 'keyboard', transport: 'bluetooth', onComplete,
    ...options,
  };
  let view = initialRunnerView(live.initialAssessment);
  const patches: Partial<RunnerView>[] = [];
  const timers = new Map<number, () => void>();
  let nextTimer = 1;
  const timerDelays: number[] = [];
  let bluetoothListener: ((payload: unknown) => void) | null = null;
  const env: AssessmentEnv = {
    now: () => clock.now,
    requestFrame: clock.requestFrame,
    cancelFrame: clock.cancelFrame,
    createContext: () => new FakeAudioContext() as unknown as AudioContext,
    wallNow: () => WALL_START - 3200,
    setTimer: (done, ms) => {
      timerDelays.push(ms);
      timers.set(nextTimer, done);
      nextTimer += 1;
      return nextTimer - 1;
    },
    clearTimer: (timer) => timers.delete(timer as number),
    bluetoothStatus: () => Promise.resolve(BLE),
    connectUsb: () => Promise.resolve(USB),
    listenBluetooth: (handler) => {
      bluetoothListener = handler;
      return Promise.resolve(() => {
        bluetoothListener = null;
      });
    },
    options: () => live,
    publish: (patch) => {
      patches.push(patch);
      view = { ...view, ...patch };
    },
    ...host,
  };
  const runner = new AssessmentRunner(env);
  const pressedAt = clock.now;
  return {
    runner,
    onComplete,
    view: (): RunnerView => view,
    patches,
    /** Page time at which timeline time t (ms) is heard, the context having started at the press. */
    at: (t: number) => pressedAt + 3200 + t,
    fireTimers: () => {
      for (const done of timers.values()) done();
      timers.clear();
    },
    pendingTimers: () => timers.size,
    timerDelays,
    emitBluetooth: (payload: unknown) => bluetoothListener?.(payload),
    record: () => onComplete.mock.calls[0][0],
  };
}

const advanceTo = (pageMs: number) => clock.run(pageMs - clock.now);
const flush = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};

describe('AssessmentRunner on a whole run', () => {
  it('counts in, takes taps only while it measures and completes with the record', async () => {
    const run = setup();
    await run.runner.start();
    expect(run.view()).toMatchObject({ phase: 'countdown', countIn: 3, progress: 0, preparing: false, message: '' });
    advanceTo(run.at(-1500));
    expect(run.view().countIn).toBe(2);
    run.runner.recordTap('keyboard', clock.now);
    advanceTo(run.at(30000));
    expect(run.view().phase).toBe('running');
    expect(run.view().progress).toBeCloseTo(0.5, 2);
    run.runner.recordTap('keyboard', run.at(targets[0] + 20));
    run.runner.recordTap('screen', run.at(targets[20] - 15));
    // A press stamped before the timeline's zero counts for nothing.
    run.runner.recordTap('keyboard', run.at(-5));
    advanceTo(run.at(60000 + INPUT_GRACE_MS + 20));

    expect(run.onComplete).toHaveBeenCalledTimes(1);
    const record = run.record();
    expect(record.startedAt).toBe(new Date(WALL_START).toISOString());
    expect(record.rhythmAssessment).toMatchObject({ status: 'completed', elapsedMs: 60000, inputMode: 'keyboard' });
    expect(record.rhythmAssessment.expectedAtMs).toEqual(targets);
    expect(record.rhythmAssessment.taps.map((t) => [t.source, Math.round(t.atMs)]))
      .toEqual([['keyboard', Math.round(targets[0] + 20)], ['screen', Math.round(targets[20] - 15)]]);
    expect(run.view()).toMatchObject({ phase: 'ready', message: '', runWrist: null });
    expect(FakeAudioContext.last.closed).toBe(true);
    expect(clock.pendingFrames).toBe(0);
  });

  it.each<[string, number | null, number, number]>([
    ['before its click, which was heard 20 ms late', 20, -40, -60],
    ['before its click, which was heard in time', 0, -40, -40],
    ['before its click, which was never heard', null, -40, -40],
    ['after its click, which was heard 80 ms late (its start cut)', 80, 100, 20],
  ])('measures a tap against its target where the click was heard: a tap %s', async (_name, late, offset, stored) => {
    const run = setup();
    await run.runner.start();
    advanceTo(run.at(targets[0] - 1000));
    const heard = activeHeardClock();
    expect(heard?.context).toBe(FakeAudioContext.last);
    // the context started at the press: audio time s is heard at page time pressedAt + s·1000
    const renderedAt = (s: number) => run.at(-3200) + s * 1000;
    for (const k of [0, 1, 2]) {
      advanceTo(run.at(targets[k]) + 30);
      heard?.clock.onset(run.at(targets[k]), { renderedAt });
    }
    const onset = () => {
      if (late !== null) heard?.clock.onset(run.at(targets[3]) + late, { renderedAt });
    };
    if (offset > 0) {
      advanceTo(run.at(targets[3]) + 90);
      onset();
    }
    advanceTo(run.at(targets[3] + offset));
    run.runner.recordTap('keyboard', run.at(targets[3] + offset));
    if (offset < 0) {
      advanceTo(run.at(targets[3]) + 90);
      onset();
    }
    advanceTo(run.at(60000 + INPUT_GRACE_MS + 20));
    expect(run.record().rhythmAssessment.taps.map((t) => Math.round(t.atMs - targets[3]))).toEqual([stored]);
  });

  it('publishes only what a frame changed', async () => {
    const run = setup();
    await run.runner.start();
    run.patches.length = 0;
    advanceTo(run.at(-1500));
    expect(run.patches).toEqual([{ countIn: 2 }]);
    run.patches.length = 0;
    advanceTo(run.at(300));
    // The first measured frame is still at progress 0; after it only the progress moves, in steps.
    expect(run.patches.filter((patch) => patch.progress === undefined)).toEqual([{ countIn: 1 }, { phase: 'running' }]);
    const steps = run.patches.flatMap((patch) => (patch.progress === undefined ? [] : [patch.progress]));
    expect(steps.length).toBeGreaterThan(0);
    expect(new Set(steps).size).toBe(steps.length);
  });

  it('keeps every tap on the timeline when a frame takes long to schedule its clicks', async () => {
    const run = setup();
    await run.runner.start();
    // A loaded page: putting a click on the clock takes 30 ms of the frame, after the frame read the clock.
    slowSoundMaking(FakeAudioContext.last, clock, 30);
    const offsets: number[] = [];
    for (let t = 100; t < 6000; t += 70) {
      advanceTo(run.at(t));
      run.runner.recordTap('keyboard', clock.now);
      offsets.push(clock.now - run.at(0));
    }
    advanceTo(run.at(60000 + INPUT_GRACE_MS + 20));
    const taps = run.record().rhythmAssessment.taps;
    expect(taps).toHaveLength(offsets.length);
    const worst = Math.max(...taps.map((tap, i) => Math.abs(tap.atMs - offsets[i])));
    expect(worst).toBeLessThan(1);
  });

  it('puts the three lead-in clicks softer than the 54 beats on the clock', async () => {
    const run = setup({ volume: 200 });
    await run.runner.start();
    advanceTo(run.at(60000 + INPUT_GRACE_MS + 20));
    const clicks = FakeAudioContext.last.oscillators()
      .map((o) => ({ time: o.frequency.events[0].time, peak: o.gainNode!.gain.peak }))
      .sort((a, b) => a.time - b.time);
    expect(clicks).toHaveLength(57);
    expect(clicks[3].time).toBeCloseTo(3.2 + targets[0] / 1000, 9);
    expect(clicks[0].peak / clicks[3].peak).toBeCloseTo(0.7, 6);
  });
});

describe('AssessmentRunner ending early', () => {
  it.each([
    { name: 'in the count-in', atMs: -2000, stores: false },
    { name: '35 s in', atMs: 35000, stores: true },
  ])('interrupts $name and stores a record only once it measured', async ({ atMs, stores }) => {
    const run = setup();
    await run.runner.start();
    advanceTo(run.at(atMs));
    run.runner.interrupt(runnerMessages.windowBlurred);
    expect(run.view()).toMatchObject({ phase: 'ready', message: runnerMessages.windowBlurred });
    expect(FakeAudioContext.last.closed).toBe(true);
    expect(run.onComplete).toHaveBeenCalledTimes(stores ? 1 : 0);
    if (!stores) return;
    expect(run.record().rhythmAssessment).toMatchObject({ status: 'interrupted', interruptionReason: runnerMessages.windowBlurred });
    expect(run.record().rhythmAssessment.elapsedMs).toBeGreaterThan(atMs - 1);
    expect(run.record().rhythmAssessment.elapsedMs).toBeLessThan(atMs + 20);
  });

  it.each([
    {
      name: 'frames stall while it measures',
      cause: () => {
        clock.advance(1600);
        clock.runFrames();
      },
      reason: runnerMessages.frameStalled,
    },
    {
      name: 'the context stops by itself',
      cause: () => {
        FakeAudioContext.last.state = 'suspended';
        clock.tick(16);
      },
      reason: runnerMessages.audioInterrupted,
    },
    {
      name: 'the audio clock stands for 3 s',
      cause: () => {
        const advance = vi.spyOn(FakeAudioContext.prototype, 'advance').mockImplementation(() => undefined);
        clock.run(3100);
        advance.mockRestore();
      },
      reason: runnerMessages.clockStalled,
    },
  ])('ends as interrupted when $name', async ({ cause, reason }) => {
    const run = setup();
    await run.runner.start();
    advanceTo(run.at(1000));
    cause();
    expect(run.onComplete).toHaveBeenCalledTimes(1);
    expect(run.record().rhythmAssessment).toMatchObject({ status: 'interrupted', interruptionReason: reason });
    expect(run.view().message).toBe(reason);
  });

  it('lets frames stand in the count-in', async () => {
    const run = setup();
    await run.runner.start();
    clock.tick(16);
    clock.advance(1600);
    clock.runFrames();
    expect(run.view().phase).toBe('countdown');
    advanceTo(run.at(500));
    expect(run.view().phase).toBe('running');
  });

  it('stops silently and stores nothing once the page lets it go', async () => {
    const run = setup();
    await run.runner.start();
    advanceTo(run.at(6000));
    run.runner.detach();
    advanceTo(run.at(61000));
    expect(FakeAudioContext.last.closed).toBe(true);
    expect(run.onComplete).not.toHaveBeenCalled();
    expect(run.view().phase).toBe('running');
  });
});

describe('AssessmentRunner starting', () => {
  it.each<{ name: string; options?: Partial<RunnerOptions>; host?: HostCalls; resume?: 'fail' | 'hang'; message: string }>([
    { name: 'the sound will not resume', resume: 'fail', message: runnerMessages.soundNotReady },
    { name: 'the resume never settles', resume: 'hang', message: runnerMessages.soundNotReady },
    { name: 'no context can be made', host: { createContext: () => null }, message: runnerMessages.soundNotReady },
    {
      name: 'the Bluetooth sensor is gone by the start',
      options: { inputMode: 'wrist', initialAssessment: { inputDeviceId: 'ble-1' } },
      host: { bluetoothStatus: () => Promise.resolve({ connected: false }) },
      message: runnerMessages.bluetoothNotConnected,
    },
    {
      name: 'the USB sensor will not connect',
      options: { inputMode: 'wrist', transport: 'usb' },
      host: { connectUsb: () => Promise.resolve({ connected: false, portName: null, deviceName: null }) },
      message: runnerMessages.usbNotConnected,
    },
    {
      name: 'the host answers with an error',
      options: { inputMode: 'wrist' },
      host: { bluetoothStatus: () => Promise.reject(new Error('adapter busy')) },
      message: runnerMessages.startFailed,
    },
  ])('fails with its message when $name', async ({ options, host, resume, message }) => {
    if (resume) FakeAudioContext.nextResume = [resume];
    const run = setup(options, host);
    // A wrist run starts only with a sensor the page saw connected.
    if (options?.transport === 'usb') run.runner.onUsbStatus(USB);
    else if (options?.inputMode === 'wrist') run.runner.onBluetoothStatus(BLE);
    const starting = run.runner.start();
    await flush();
    run.fireTimers();
    await starting;
    expect(run.patches.some((patch) => patch.preparing === true)).toBe(true);
    expect(run.view()).toMatchObject({ phase: 'ready', preparing: false, message, runWrist: null });
    expect(run.pendingTimers()).toBe(0);
    if (resume === 'hang') expect(run.timerDelays).toEqual([RESUME_TIMEOUT_MS]);
    expect(FakeAudioContext.instances.every((context) => context.closed)).toBe(true);
    expect(run.onComplete).not.toHaveBeenCalled();
  });

  it('asks for a connected sensor before it readies anything', async () => {
    const run = setup({ inputMode: 'wrist' });
    await run.runner.start();
    expect(run.view()).toMatchObject({ phase: 'ready', preparing: false, message: runnerMessages.connectWristFirst });
    expect(FakeAudioContext.instances).toHaveLength(0);
  });

  it('fails when its sensor drops while the sound is readied', async () => {
    FakeAudioContext.nextResume = ['hang'];
    const run = setup({ inputMode: 'wrist' });
    run.runner.onBluetoothStatus(BLE);
    const starting = run.runner.start();
    await flush();
    run.runner.onBluetoothStatus({ connected: false, deviceId: 'ble-1' });
    run.fireTimers();
    await starting;
    expect(run.view().message).toBe(runnerMessages.wristLostWhilePreparing);
    expect(run.view().bluetooth).toMatchObject({ connected: false, deviceId: 'ble-1', deviceName: 'Wrist A' });
  });
});

describe('AssessmentRunner with a wrist sensor', () => {
  it.each([
    {
      transport: 'bluetooth' as const,
      lose: (runner: AssessmentRunner) => runner.onBluetoothStatus({ connected: false, deviceId: 'ble-1' }),
      wrist: { inputTransport: 'bluetooth', inputDeviceId: 'ble-1', inputDeviceName: 'Wrist A' },
      reason: runnerMessages.bluetoothLost,
    },
    {
      transport: 'usb' as const,
      lose: (runner: AssessmentRunner) => runner.onUsbStatus({ connected: false, portName: null, deviceName: null }),
      wrist: { inputTransport: 'usb', inputDeviceId: '/dev/ttyUSB0', inputDeviceName: 'USB Wrist' },
      reason: runnerMessages.usbLost,
    },
  ])('keeps the $transport sensor\'s taps with their details and ends when it is lost', async ({ transport, lose, wrist, reason }) => {
    const run = setup({ inputMode: 'wrist', transport });
    if (transport === 'usb') run.runner.onUsbStatus(USB);
    else run.runner.onBluetoothStatus(BLE);
    await run.runner.start();
    expect(run.view().runWrist).toEqual({ transport, deviceId: wrist.inputDeviceId, deviceName: wrist.inputDeviceName });
    advanceTo(run.at(targets[2] + 40));
    run.runner.recordTap('wrist', run.at(targets[2]), {
      inputLatencyMs: 40, inputDeviceId: wrist.inputDeviceId, inputDeviceName: wrist.inputDeviceName, inputTransport: transport,
    });
    // Another Bluetooth sensor's news changes nothing.
    run.runner.onBluetoothStatus({ connected: false, deviceId: 'ble-2' });
    advanceTo(run.at(5000));
    expect(run.onComplete).not.toHaveBeenCalled();
    lose(run.runner);
    const data = run.record().rhythmAssessment;
    expect(data).toMatchObject({ status: 'interrupted', inputMode: 'wrist', interruptionReason: reason, ...wrist });
    expect(data.taps).toEqual([{
      atMs: expect.closeTo(targets[2], 6), source: 'wrist', latencyMs: 40, deviceId: wrist.inputDeviceId,
      deviceName: wrist.inputDeviceName, transport,
    }]);
  });

  it('clears the USB connect error once the sensor connects', () => {
    const run = setup({ inputMode: 'wrist', transport: 'usb' });
    run.runner.onUsbConnectError('没有找到设备');
    expect(run.view().usbError).toBe('没有找到设备');
    run.runner.onUsbStatus(USB);
    expect(run.view()).toMatchObject({ usbError: '', usb: USB });
  });

  it.each([
    { name: 'takes the host\'s answer when no event came first', event: null, shown: BLE },
    { name: 'keeps an event over the host\'s later answer', event: { connected: false, deviceId: null }, shown: { connected: false } },
  ])('$name', async ({ event, shown }) => {
    let answer: (value: unknown) => void = () => undefined;
    const run = setup({}, { bluetoothStatus: () => new Promise((done) => { answer = done; }) });
    const release = run.runner.watchBluetooth();
    await flush();
    if (event) run.emitBluetooth(event);
    answer(BLE);
    await flush();
    expect(run.view().bluetooth).toMatchObject(shown);
    release();
    run.emitBluetooth({ connected: false });
    expect(run.view().bluetooth).toMatchObject(shown);
  });
});
