import { record } from '../records/testing/testRecords';
import { withSaveTimeFields } from './saveTimeFields';

describe('withSaveTimeFields', () => {
  it('stamps every record with its kind and the program version', () => {
    const saved = withSaveTimeFields(record({ task: 'rhythmColor', recordKind: 'quickExperience' }), { pausedTotalMs: 500, rhythmLevel: 3 });
    expect(saved).toMatchObject({ recordKind: 'participant', appVersion: '0.159.0' });
    expect(saved).not.toHaveProperty('timingToleranceMs');
    expect(saved).not.toHaveProperty('rhythmLevel');
  });

  it.each([
    [1, 150],
    [2, 110],
    [3, 80],
    [undefined, 110],
  ])('a beat round at start level %s gets a %s ms tolerance and the button latency', (startLevel, tolerance) => {
    const saved = withSaveTimeFields(record({ task: 'rhythmFruit', startLevel }), { pausedTotalMs: 0 });
    expect(saved).toMatchObject({ timingToleranceMs: tolerance, buttonLatencyMs: 39 });
    expect(saved).not.toHaveProperty('pausedDurationMs');
  });

  it('takes the pauses off the length: 2,345.6 ms of pause over 62.5 s stores 2346 ms and 60.2 s', () => {
    const saved = withSaveTimeFields(record({ durationSeconds: 62.5 }), { pausedTotalMs: 2345.6 });
    expect(saved).toMatchObject({ pausedDurationMs: 2346, durationSeconds: 60.2 });
  });

  it('never shortens a round below zero', () => {
    expect(withSaveTimeFields(record({ durationSeconds: 1 }), { pausedTotalMs: 4000 }).durationSeconds).toBe(0);
  });

  it('writes the level of a level round', () => {
    expect(withSaveTimeFields(record(), { pausedTotalMs: 0, rhythmLevel: 4 }).rhythmLevel).toBe(4);
  });

  it('leaves an assessment record its own tolerance and adds no beat-round fields', () => {
    const assessment = record({ protocolVersion: 'rhythm-assessment-v1', mode: 'assessment', timingToleranceMs: 100, durationSeconds: 60 });
    const saved = withSaveTimeFields(assessment, { pausedTotalMs: 2000, rhythmLevel: 5 });
    expect(saved.timingToleranceMs).toBe(100);
    expect(saved.durationSeconds).toBe(60);
    for (const field of ['buttonLatencyMs', 'pausedDurationMs', 'rhythmLevel']) expect(saved).not.toHaveProperty(field);
  });

  it('does not change the record it was given', () => {
    const original = record({ durationSeconds: 30 });
    withSaveTimeFields(original, { pausedTotalMs: 1000 });
    expect(original.durationSeconds).toBe(30);
    expect(original).not.toHaveProperty('recordKind');
  });
});
