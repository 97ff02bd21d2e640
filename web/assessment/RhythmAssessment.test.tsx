import { INPUT_GRACE_MS } from '../engine/inputHorizon';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { FakeAudioContext } from '../engine/testing/fakeAudio';
import { installFakeClock, type FakeClock } from '../engine/testing/fakeClock';
import type { Participant } from '../records/trainingTypes';
import { installFakeHost, type FakeHost } from '../host/testing/fakeHost';
import { assessmentTargetTimes } from './assessmentProtocol';
import type { AssessmentRecord } from './assessmentRecord';
import RhythmAssessment, { type RhythmAssessmentProps } from './RhythmAssessment';

const participant: Participant = {
  id: 'p1', accountId: 'a1', name: '小明', birthDate: '2015-03-04', gender: 'male', notes: '', archived: false,
  createdAt: '', updatedAt: '',
};
const targets = assessmentTargetTimes();

let clock: FakeClock;
let restore: () => void;
let host: FakeHost | null = null;

beforeEach(() => {
  ({ clock, restore } = installFakeClock());
});
afterEach(() => {
  restore();
  host?.uninstall();
  host = null;
  localStorage.clear();
});

function mount(props: Partial<RhythmAssessmentProps> = {}) {
  const onComplete = vi.fn<(record: AssessmentRecord) => void>();
  const onCancel = vi.fn();
  const view = render(
    <RhythmAssessment participant={participant} soundMode="classic" volume={200} onComplete={onComplete}
      onCancel={onCancel} {...props} />,
  );
  return { ...view, onComplete, onCancel };
}

async function flush() {
  await act(async () => {
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  });
}

async function pressStart() {
  fireEvent.click(screen.getByRole('button', { name: '开始评估' }));
  await flush();
}

/** Page time at which timeline time t (ms) is heard; the context started when start was pressed. */
function pageTimeOf(t: number, pressedAt: number) {
  return pressedAt + 3200 + t;
}

function advanceTo(pageMs: number) {
  act(() => clock.run(pageMs - clock.now));
}

function keyTap(stamp: number, code = 'Space', target: EventTarget = window) {
  const event = new KeyboardEvent('keydown', { code, key: code === 'Space' ? ' ' : code, bubbles: true, cancelable: true });
  Object.defineProperty(event, 'timeStamp', { value: stamp });
  act(() => {
    target.dispatchEvent(event);
  });
  act(() => {
    window.dispatchEvent(new KeyboardEvent('keyup', { code, cancelable: true }));
  });
}

describe('RhythmAssessment with the keyboard', () => {
  it('counts in, schedules 57 clicks, records taps on its timeline and completes after 60 s', async () => {
    const { onComplete } = mount();
    const pressedAt = clock.now;
    await pressStart();
    const context = FakeAudioContext.last;
    expect(context.options).toEqual({ latencyHint: 'interactive' });
    const onsets = () => context.oscillators().map((o) => o.frequency.events[0].time).sort((a, b) => a - b);
    // each click goes on the clock one look-ahead (3 s) before it sounds: the lead-in's three
    expect(onsets()).toEqual([0, 1, 2].map((k) => expect.closeTo(3.2 + targets[0] / 1000 - (3 - k) * (60 / 54), 9)));

    act(() => clock.tick(16));
    expect(screen.getByText('3')).toBeInTheDocument();
    expect(screen.getByText('先听节拍')).toBeInTheDocument();
    keyTap(clock.now);
    advanceTo(pageTimeOf(-1500, pressedAt));
    expect(screen.getByText('2')).toBeInTheDocument();
    advanceTo(pageTimeOf(100, pressedAt));
    expect(screen.getByText('跟着鼓声拍')).toBeInTheDocument();
    expect(screen.getByText('一拍一次')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '结束评估' })).toBeInTheDocument();
    keyTap(pageTimeOf(50, pressedAt));
    advanceTo(pageTimeOf(targets[5] - 10, pressedAt));
    keyTap(clock.now);
    advanceTo(pageTimeOf(60020 + INPUT_GRACE_MS, pressedAt));
    expect(onsets()).toHaveLength(57);
    expect(onsets()[3]).toBeCloseTo(3.2 + targets[0] / 1000, 9);
    expect(onsets()[56]).toBeCloseTo(3.2 + targets[53] / 1000, 9);
    const peaks = context.oscillators().map((o) => o.gainNode!.gain.peak).sort((a, b) => a - b);
    expect(peaks[0] / peaks[56]).toBeCloseTo(0.7, 6);
    expect(onComplete).toHaveBeenCalledTimes(1);
    const record = onComplete.mock.calls[0][0];
    expect(record.rhythmAssessment).toMatchObject({ status: 'completed', elapsedMs: 60000, inputMode: 'keyboard' });
    expect(record.rhythmAssessment.taps.map((t) => Math.round(t.atMs))).toEqual([50, Math.round(targets[5] - 10)]);
    expect(record.trials[0]).toMatchObject({ id: 'assessment-beat-0', inputSource: 'keyboard' });
    expect(record.trials[0].timingErrorMs).toBeCloseTo(50 - targets[0], 6);
    expect(record.trials[5].timingErrorMs).toBeCloseTo(-10, 6);
    expect(context.closed).toBe(true);
    expect(screen.getByRole('button', { name: '开始评估' })).toBeInTheDocument();
  });

  it('stores nothing when the end button is pressed in the count-in', async () => {
    const { onComplete } = mount();
    await pressStart();
    act(() => clock.tick(16));
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    expect(screen.getByRole('alert')).toHaveTextContent('已主动结束本次评估。');
    expect(screen.getByRole('alert')).toHaveClass('notice');
    expect(onComplete).not.toHaveBeenCalled();
    expect(FakeAudioContext.last.closed).toBe(true);
    expect(FakeAudioContext.last.sources.every((s) => s.stopCalls > 0)).toBe(true);
  });

  it.each([
    ['the window loses the focus', () => window.dispatchEvent(new Event('blur')), '评估窗口失去焦点，本次记录已中断。'],
    ['Escape is pressed', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true })),
      '已主动结束本次评估。'],
    ['the page is hidden', () => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      delete (document as unknown as Record<string, unknown>).hidden;
    }, '评估期间切换到后台，本次记录已中断。'],
  ])('ends the run 35 s in as interrupted when %s', async (_name, cause, reason) => {
    const { onComplete } = mount();
    const pressedAt = clock.now;
    await pressStart();
    advanceTo(pageTimeOf(35000, pressedAt));
    act(() => cause());
    expect(onComplete).toHaveBeenCalledTimes(1);
    const record = onComplete.mock.calls[0][0];
    expect(record.rhythmAssessment.status).toBe('interrupted');
    expect(record.rhythmAssessment.interruptionReason).toBe(reason);
    expect(record.rhythmAssessment.elapsedMs).toBeGreaterThan(34999);
    expect(record.rhythmAssessment.elapsedMs).toBeLessThan(35020);
    expect(record.trials).toHaveLength(31);
  });

  it('ends the run when the audio stops or the frames stall', async () => {
    const { onComplete } = mount();
    const pressedAt = clock.now;
    await pressStart();
    advanceTo(pageTimeOf(1000, pressedAt));
    act(() => {
      clock.advance(1600);
      clock.runFrames();
    });
    expect(onComplete.mock.calls[0][0].rhythmAssessment.interruptionReason).toBe('评估画面长时间中断，请重新完成评估。');

    await pressStart();
    advanceTo(clock.now + 5000);
    FakeAudioContext.last.state = 'suspended';
    act(() => clock.tick(16));
    expect(onComplete.mock.calls[1][0].rhythmAssessment.interruptionReason).toBe('音频输出中断，请检查声音设备后再测。');
  });

  it('ends the run with a message when its audio clock stands for 3 s', async () => {
    const { onComplete } = mount();
    const pressedAt = clock.now;
    await pressStart();
    advanceTo(pageTimeOf(1000, pressedAt));
    const advance = vi.spyOn(FakeAudioContext.prototype, 'advance').mockImplementation(() => undefined);
    advanceTo(clock.now + 3100);
    advance.mockRestore();
    expect(onComplete.mock.calls[0][0].rhythmAssessment.interruptionReason).toBe('节拍时钟停住了，本次评估已中断，请重新开始。');
    expect(screen.getByRole('button', { name: '开始评估' })).toBeInTheDocument();
  });

  it('fails the start when the sound does not run', async () => {
    FakeAudioContext.nextResume = ['fail'];
    mount();
    await pressStart();
    expect(screen.getByRole('alert')).toHaveTextContent('声音尚未就绪，请检查音频输出后重试。');
    expect(screen.getByRole('alert')).not.toHaveClass('notice');
    expect(FakeAudioContext.last.closed).toBe(true);
  });

  it('stops its sound and makes no record when unmounted mid-run', async () => {
    const { onComplete, unmount } = mount();
    await pressStart();
    advanceTo(clock.now + 6000);
    unmount();
    expect(FakeAudioContext.last.closed).toBe(true);
    expect(onComplete).not.toHaveBeenCalled();
  });
});

describe('RhythmAssessment on the screen', () => {
  it('stamps Space on the stage 39 ms early and a pointer press at its own time', async () => {
    const { onComplete } = mount({ initialAssessment: { inputMode: 'screen' } });
    const pressedAt = clock.now;
    await pressStart();
    advanceTo(pageTimeOf(2000, pressedAt));
    const stage = screen.getByRole('button', { name: '评估拍击' });
    expect(stage).toHaveFocus();
    expect(screen.getByText('点这里，一拍一次')).toBeInTheDocument();
    keyTap(pageTimeOf(1500, pressedAt), 'Space', stage);
    const pointer = new Event('pointerdown', { bubbles: true }) as PointerEvent;
    Object.defineProperty(pointer, 'timeStamp', { value: pageTimeOf(1900, pressedAt) });
    act(() => {
      stage.dispatchEvent(pointer);
    });
    advanceTo(pageTimeOf(60020 + INPUT_GRACE_MS, pressedAt));
    const taps = onComplete.mock.calls[0][0].rhythmAssessment.taps;
    expect(taps.map((t) => [t.source, Math.round(t.atMs)])).toEqual([['screen', 1461], ['screen', 1900]]);
  });
});

describe('RhythmAssessment with a wrist sensor', () => {
  const connected = { connected: true, deviceId: 'ble-1', deviceName: 'Wrist A' };

  it('disables the start and offers to connect while no sensor is connected', async () => {
    host = installFakeHost({ bluetooth_motion_status: () => ({ connected: false }), connect_motion_device: () => ({ connected: false, portName: null, deviceName: null }) });
    mount({ initialAssessment: { inputMode: 'wrist' } });
    await flush();
    expect(screen.getByRole('button', { name: '开始评估' })).toBeDisabled();
    expect(screen.getByText('腕带未连接')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '连接设备' }));
    expect(screen.getByText('更多设置').closest('details')).toHaveAttribute('open');
  });

  it('fails the start when the sensor drops while the sound is readied', async () => {
    host = installFakeHost({ bluetooth_motion_status: () => connected });
    FakeAudioContext.nextResume = ['hang'];
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      mount({ initialAssessment: { inputMode: 'wrist' } });
      await flush();
      fireEvent.click(screen.getByRole('button', { name: '开始评估' }));
      await flush();
      expect(screen.getByRole('button', { name: '正在准备…' })).toBeDisabled();
      act(() => host!.emit('bluetooth-motion-status', { connected: false, deviceId: 'ble-1' }));
      await act(async () => {
        vi.advanceTimersByTime(5000);
      });
      await flush();
    } finally {
      vi.useRealTimers();
    }
    expect(screen.getByRole('alert')).toHaveTextContent('准备期间腕带连接已中断，请重新连接后再开始。');
  });

  it('shows the general message when the host answers with an error', async () => {
    let calls = 0;
    host = installFakeHost({
      bluetooth_motion_status: () => {
        calls += 1;
        if (calls > 1) throw 'adapter busy';
        return connected;
      },
    });
    mount({ initialAssessment: { inputMode: 'wrist' } });
    await flush();
    await pressStart();
    expect(screen.getByRole('alert')).toHaveTextContent('评估未能启动，请重试。');
  });

  it('records the sensor taps of its own device and ends when that sensor disconnects', async () => {
    host = installFakeHost({ bluetooth_motion_status: () => connected });
    const { onComplete } = mount({ initialAssessment: { inputMode: 'wrist' } });
    await flush();
    const pressedAt = clock.now;
    await pressStart();
    advanceTo(pageTimeOf(targets[2] + 40, pressedAt));
    act(() => {
      host!.emit('motion-tap', { peakUs: 1, latencyMs: 40, deviceId: 'ble-1', deviceName: 'Wrist A' });
      host!.emit('motion-tap', { peakUs: 2, latencyMs: 10, deviceId: 'ble-2', deviceName: 'Other' });
    });
    advanceTo(pageTimeOf(5000, pressedAt));
    act(() => host!.emit('bluetooth-motion-status', { connected: false, deviceId: 'ble-1' }));
    const record = onComplete.mock.calls[0][0];
    expect(record.rhythmAssessment).toMatchObject({
      status: 'interrupted', inputMode: 'wrist', inputTransport: 'bluetooth', inputDeviceId: 'ble-1',
      inputDeviceName: 'Wrist A', interruptionReason: '本轮蓝牙腕带连接中断，请重新连接后再测。',
    });
    expect(record.rhythmAssessment.taps).toHaveLength(1);
    expect(record.rhythmAssessment.taps[0]).toMatchObject({ source: 'wrist', latencyMs: 40, deviceId: 'ble-1', transport: 'bluetooth' });
    expect(record.rhythmAssessment.taps[0].atMs).toBeCloseTo(targets[2], 6);
  });

  it.each([0, 120, 250])('keeps a tap on the last beat that reaches the page %i ms after its time', async (latencyMs) => {
    host = installFakeHost({ bluetooth_motion_status: () => connected });
    const { onComplete } = mount({ initialAssessment: { inputMode: 'wrist' } });
    await flush();
    const pressedAt = clock.now;
    await pressStart();
    const late = 500;
    advanceTo(pageTimeOf(targets[53] + late + latencyMs, pressedAt));
    act(() => host!.emit('motion-tap', { peakUs: 1, latencyMs, deviceId: 'ble-1', deviceName: 'Wrist A' }));
    advanceTo(pageTimeOf(60000 + INPUT_GRACE_MS + 250 + 20, pressedAt));
    const record = onComplete.mock.calls[0][0];
    expect(record.rhythmAssessment.status).toBe('completed');
    expect(record.rhythmAssessment.taps.map((t) => [t.latencyMs, Math.round(t.atMs)])).toEqual([[latencyMs, Math.round(targets[53] + late)]]);
  });
});
