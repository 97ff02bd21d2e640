import { act, renderHook } from '@testing-library/react';
import { savePrescription } from './prescriptionStore';
import type { Prescription } from './prescriptions';
import { usePrescription } from './usePrescription';

const prescription = (participantId: string, bpm: number): Prescription => ({
  participantId,
  type: 'rush',
  createdAt: '2026-04-01T02:00:00.000Z',
  items: [{ task: 'rhythm', bpm, level: 2, seconds: 60, why: '纯听鼓声，练「等到点再拍」' }],
});

afterEach(() => localStorage.clear());

describe('usePrescription', () => {
  it('follows the participant and every announced change', () => {
    savePrescription(prescription('p1', 60));
    const { result, rerender } = renderHook(({ id }) => usePrescription(id), { initialProps: { id: 'p1' } });
    expect(result.current?.items[0].bpm).toBe(60);
    act(() => savePrescription(prescription('p1', 66)));
    expect(result.current?.items[0].bpm).toBe(66);
    rerender({ id: 'p2' });
    expect(result.current).toBeNull();
    act(() => savePrescription(prescription('p2', 54)));
    expect(result.current?.items[0].bpm).toBe(54);
  });
});
