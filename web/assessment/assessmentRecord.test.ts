import { assessmentTargetTimes } from './assessmentProtocol';
import { INVALID_START_MESSAGE, buildAssessmentRecord, isValidAssessmentRecord } from './assessmentRecord';
import { assessmentData, tapsAt, tapsOnEveryTarget } from './testData';

const START = '2027-03-03T17:05:00.000Z';
const startMs = Date.parse(START);

describe('buildAssessmentRecord', () => {
  it('builds the record of a completed run', () => {
    const record = buildAssessmentRecord('p 1/2', assessmentData({ taps: tapsOnEveryTarget() }), START);
    expect(record).toMatchObject({
      id: `rhythm-assessment-p%201%2F2-${startMs}`,
      participantId: 'p 1/2',
      task: 'rhythm',
      protocolVersion: 'rhythm-assessment-v1',
      mode: 'assessment',
      bpm: 54,
      configuredDurationSeconds: 60,
      timingToleranceMs: 100,
      startedAt: START,
      endedAt: '2027-03-03T17:06:00.000Z',
      durationSeconds: 60,
    });
    expect(Object.keys(record)).toEqual([
      'id', 'participantId', 'task', 'protocolVersion', 'mode', 'bpm', 'configuredDurationSeconds',
      'timingToleranceMs', 'startedAt', 'endedAt', 'durationSeconds', 'rhythmAssessment', 'trials',
    ]);
    expect(record.trials).toHaveLength(54);
    expect(record.trials[1].answeredAt).toBe(new Date(startMs + assessmentTargetTimes()[1]).toISOString());
    expect(isValidAssessmentRecord(record)).toBe(true);
  });

  it('takes an end time handed in', () => {
    const record = buildAssessmentRecord('p', assessmentData(), START, '2027-03-03T17:07:00.000Z');
    expect(record.endedAt).toBe('2027-03-03T17:07:00.000Z');
  });

  it('stores a completed status with 59,999 ms as interrupted', () => {
    const record = buildAssessmentRecord('p', assessmentData({ elapsedMs: 59999 }), START);
    expect(record.rhythmAssessment.status).toBe('interrupted');
    expect(record.trials).toHaveLength(53);
    expect(record.durationSeconds).toBe(59.999);
  });

  it('removes taps at or after 60,000 ms or after the elapsed time, and keeps taps of a slot not yet due', () => {
    const taps = [
      ...tapsAt([[0, 0]]),
      { atMs: 60000, source: 'keyboard' as const },
      { atMs: 30001, source: 'keyboard' as const },
      { atMs: 29990, source: 'keyboard' as const },
    ];
    const data = assessmentData({ status: 'interrupted', elapsedMs: 30000, taps });
    const record = buildAssessmentRecord('p', data, START);
    expect(record.rhythmAssessment.taps.map((t) => t.atMs)).toEqual([taps[0].atMs, 29990]);
    expect(record.trials).toHaveLength(27);
    expect(data.taps).toHaveLength(4);
  });

  it.each([
    [Number.NaN, 0],
    [-10, 0],
    [70000, 60000],
  ])('clamps an elapsed time of %d to %d', (elapsedMs, stored) => {
    const record = buildAssessmentRecord('p', assessmentData({ elapsedMs }), START);
    expect(record.rhythmAssessment.elapsedMs).toBe(stored);
  });

  it('keeps the other fields of the data and copies its lists', () => {
    const data = assessmentData({
      inputMode: 'wrist', inputTransport: 'usb', inputDeviceId: '/dev/ttyACM0', inputDeviceName: 'Wrist',
      interruptionReason: '评估窗口失去焦点，本次记录已中断。', status: 'interrupted', elapsedMs: 35000,
    });
    const record = buildAssessmentRecord('p', data, START);
    expect(record.rhythmAssessment).toMatchObject({
      inputTransport: 'usb', inputDeviceId: '/dev/ttyACM0', inputDeviceName: 'Wrist',
      interruptionReason: '评估窗口失去焦点，本次记录已中断。',
    });
    expect(record.rhythmAssessment.expectedAtMs).not.toBe(data.expectedAtMs);
    expect(record.trials).toHaveLength(31);
  });

  it.each(['', 'not a time', '2027-13-45T00:00:00Z'])('refuses a start time of %j', (startedAt) => {
    expect(() => buildAssessmentRecord('p', assessmentData(), startedAt)).toThrow(INVALID_START_MESSAGE);
  });
});

describe('isValidAssessmentRecord', () => {
  const valid = buildAssessmentRecord('p', assessmentData({ taps: tapsOnEveryTarget() }), START);
  const withData = (patch: Record<string, unknown>) => ({ ...valid, rhythmAssessment: { ...valid.rhythmAssessment, ...patch } });

  it.each([
    ['a built record', valid, true],
    ['another task', { ...valid, task: 'rhythmFruit' }, false],
    ['another protocol version', { ...valid, protocolVersion: 'rhythm-v2' }, false],
    ['a practice mode', { ...valid, mode: 'practice' }, false],
    ['no assessment data', { ...valid, rhythmAssessment: undefined }, false],
    ['a broken protocol', withData({ bpm: 60 }), false],
    ['a numeric id', { ...valid, id: 7 }, false],
    ['a missing end time', { ...valid, endedAt: undefined }, false],
    ['a negative duration', { ...valid, durationSeconds: -1 }, false],
    ['a non-finite elapsed time', withData({ elapsedMs: null }), false],
    ['an unknown status', withData({ status: 'paused' }), false],
    ['an unknown input mode', withData({ inputMode: 'voice' }), false],
    ['taps that are no list', withData({ taps: {} }), false],
    ['trials that are no list', { ...valid, trials: null }, false],
    ['no object', 'rhythm', false],
  ])('%s: %s', (_name, value, ok) => {
    expect(isValidAssessmentRecord(value)).toBe(ok);
  });
});
