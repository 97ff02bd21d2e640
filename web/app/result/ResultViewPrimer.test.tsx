import { render, screen, waitFor } from '@testing-library/react';
import type { Participant } from '../../records/trainingTypes';
import { record, trial } from '../../records/testing/testRecords';
import { ResultViewPrimer } from './ResultViewPrimer';

const participant = { id: 'p1', name: '小明' } as Participant;

describe('ResultViewPrimer', () => {
  it.each([
    ['the newest round', [record({ trials: [trial(10), trial(-20)] }), record()]],
    ['a sample round when there is none', []],
  ])('lays the result view out out of sight with %s, then says it is done', async (_, history) => {
    const done = vi.fn();
    const { container } = render(<ResultViewPrimer participant={participant} history={history} done={done} />);
    const primer = container.querySelector('.result-view-primer');
    expect(primer?.getAttribute('aria-hidden')).toBe('true');
    expect(primer?.hasAttribute('inert')).toBe(true);
    expect(primer?.querySelector('.rs-page')).not.toBeNull();
    // Hidden from the accessibility tree: no button of it can be reached.
    expect(screen.queryByRole('button')).toBeNull();
    await waitFor(() => expect(done).toHaveBeenCalledOnce());
  });
});
