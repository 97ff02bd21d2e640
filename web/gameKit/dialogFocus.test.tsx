import { fireEvent, render, screen } from '@testing-library/react';
import { keepTabInDialog } from './dialogFocus';

function Dialog() {
  return (
    <div role="dialog" tabIndex={-1} onKeyDown={keepTabInDialog}>
      <button type="button">first</button>
      <button type="button" disabled>
        off
      </button>
      <button type="button">middle</button>
      <button type="button">last</button>
    </div>
  );
}

describe('keepTabInDialog', () => {
  it.each([
    ['Tab on the last button', 'last', false, 'first'],
    ['Shift+Tab on the first button', 'first', true, 'last'],
    ['Tab on a middle button', 'first', false, 'middle'],
    ['Shift+Tab on a middle button', 'middle', true, 'first'],
    ['Tab on the dialog itself', 'dialog', false, 'first'],
    ['Shift+Tab on the dialog itself', 'dialog', true, 'last'],
  ])('%s moves to %s, past disabled buttons', (_name, from, shiftKey, to) => {
    render(<Dialog />);
    const start = from === 'dialog' ? screen.getByRole('dialog') : screen.getByRole('button', { name: from });
    start.focus();
    fireEvent.keyDown(start, { key: 'Tab', shiftKey });
    expect(screen.getByRole('button', { name: to })).toHaveFocus();
  });

  it('leaves other keys alone', () => {
    render(<Dialog />);
    const first = screen.getByRole('button', { name: 'first' });
    first.focus();
    fireEvent.keyDown(first, { key: 'Enter' });
    expect(first).toHaveFocus();
  });
});
