import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import LoadErrorBoundary from './LoadErrorBoundary';

let broken = true;
function Home() {
  if (broken) throw new Error('damaged data');
  return <p>home again</p>;
}

it('the way home clears the failure, also when the failed view is home itself', async () => {
  const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
  onTestFinished(() => quiet.mockRestore());
  function Root() {
    const [view] = useState('home'); // going home leaves the view, and so the boundary's key, unchanged
    return (
      <LoadErrorBoundary key={view} home={() => (broken = false)}>
        <Home />
      </LoadErrorBoundary>
    );
  }
  render(<Root />);
  await userEvent.click(screen.getByRole('button', { name: '返回首页' }));
  expect(await screen.findByText('home again')).toBeInTheDocument();
});
