// Keeps Tab inside a dialog: from its last button to its first and back, and
// from anywhere else in it (the dialog itself) to its first or last button.
import type { KeyboardEvent } from 'react';

export function keepTabInDialog(event: KeyboardEvent<HTMLElement>, dialog: HTMLElement | null = event.currentTarget): void {
  if (event.key !== 'Tab' || !dialog) return;
  const buttons = Array.from(dialog.querySelectorAll<HTMLButtonElement>('button:not(:disabled)'));
  if (buttons.length === 0) return;
  const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
  const next = event.shiftKey ? (at <= 0 ? buttons.length - 1 : at - 1) : at === buttons.length - 1 ? 0 : at + 1;
  event.preventDefault();
  buttons[next].focus();
}
