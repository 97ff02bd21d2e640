import { loadPrescription, prescriptionChangedEvent, prescriptionKey, savePrescription } from './prescriptionStore';
import type { Prescription } from './prescriptions';

const prescription = (participantId: string, bpm = 60): Prescription => ({
  participantId,
  type: 'lost',
  createdAt: '2026-04-01T02:00:00.000Z',
  items: [{ task: 'rhythmFruit', bpm, level: 1, seconds: 30, why: '有画面引导，先跟上' }],
});

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('loadPrescription', () => {
  it.each([
    ['nothing stored', undefined],
    ['text that does not parse', '{oops'],
    ['an array', '[]'],
    ['another participant only', JSON.stringify({ p2: prescription('p2') })],
    ['a damaged entry', JSON.stringify({ p1: { items: 3 } })],
    ['an entry whose items are all damaged', JSON.stringify({ p1: { ...prescription('p1'), items: [null, { task: 'rhythm' }, 'x'] } })],
    ['an empty object', '{}'],
  ])('gives null for %s, also for a name of the object prototype', (_name, stored) => {
    if (stored !== undefined) localStorage.setItem(prescriptionKey, stored);
    expect(loadPrescription('p1')).toBeNull();
    expect(loadPrescription('constructor')).toBeNull();
  });
});

it('leaves out damaged items and keeps the sound ones in order', () => {
  const sound = prescription('p1');
  localStorage.setItem(prescriptionKey, JSON.stringify({ p1: { ...sound, items: [null, sound.items[0], { ...sound.items[0], bpm: '60' }] } }));
  expect(loadPrescription('p1')).toEqual(sound);
});

describe('savePrescription', () => {
  it('replaces the participant’s entry, keeps the others and announces the change', () => {
    const heard = vi.fn();
    window.addEventListener(prescriptionChangedEvent, heard);
    savePrescription(prescription('p1'));
    savePrescription(prescription('p2'));
    savePrescription(prescription('p1', 66));
    window.removeEventListener(prescriptionChangedEvent, heard);
    expect(heard).toHaveBeenCalledTimes(3);
    expect(loadPrescription('p1')?.items[0].bpm).toBe(66);
    expect(loadPrescription('p2')).toEqual(prescription('p2'));
    expect(Object.keys(JSON.parse(localStorage.getItem(prescriptionKey) ?? '{}'))).toEqual(['p1', 'p2']);
  });

  it('starts over from unreadable storage', () => {
    localStorage.setItem(prescriptionKey, 'not json');
    savePrescription(prescription('p1'));
    expect(loadPrescription('p1')).toEqual(prescription('p1'));
  });

  it('announces even when storage refuses the write, which leaves the earlier state', () => {
    savePrescription(prescription('p1'));
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const heard = vi.fn();
    window.addEventListener(prescriptionChangedEvent, heard);
    expect(() => savePrescription(prescription('p1', 90))).not.toThrow();
    window.removeEventListener(prescriptionChangedEvent, heard);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(loadPrescription('p1')?.items[0].bpm).toBe(60);
  });
});
