import { fireEvent, render, screen } from '@testing-library/react';
import PrescriptionBox from './PrescriptionBox';
import type { Prescription } from './prescriptions';
import { record } from '../records/testing/testRecords';

const made = new Date(2026, 3, 1, 9);
const prescription: Prescription = {
  participantId: 'p1',
  type: 'lost',
  createdAt: made.toISOString(),
  items: ['rhythmFruit', 'rhythm', 'rhythmDrum'].map((task) => ({ task, bpm: 48, level: 1, seconds: 30, why: '有画面引导，先跟上' })),
};

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 3, 1, 18));
});
afterEach(() => vi.useRealTimers());

describe('PrescriptionBox', () => {
  it('starts the day at 0/3 with numbered items and opens an item', () => {
    const open = vi.fn();
    render(<PrescriptionBox prescription={prescription} sessions={[]} openPrescribed={open} startAssessment={vi.fn()} />);
    expect(screen.getByText('0/3')).toBeInTheDocument();
    const fruit = screen.getByRole('button', { name: '1 切水果' });
    fireEvent.click(fruit);
    expect(open).toHaveBeenCalledWith(prescription.items[0]);
    expect(screen.getByRole('button', { name: '复测' })).not.toHaveClass('ready');
  });

  it('ticks the games played today and readies the retest when all are done', () => {
    const at = new Date(2026, 3, 1, 10).toISOString();
    const start = vi.fn();
    const sessions = prescription.items.map((i) => record({ task: i.task, startedAt: at }));
    const { rerender } = render(<PrescriptionBox prescription={prescription} sessions={sessions.slice(0, 1)} openPrescribed={vi.fn()} startAssessment={start} />);
    expect(screen.getByText('1/3')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '✓ 切水果' })).toHaveClass('done');
    rerender(<PrescriptionBox prescription={prescription} sessions={sessions} openPrescribed={vi.fn()} startAssessment={start} />);
    const retest = screen.getByRole('button', { name: '复测' });
    expect(retest).toHaveClass('rp-rx-retest', 'ready');
    fireEvent.click(retest);
    expect(start).toHaveBeenCalled();
  });
});
