// The open palm of the two-hand games; the left hand's is mirrored.
import type { Hand } from '../../engine/keyBindings';

const PALM =
  'M16 28V12a3 3 0 0 1 6 0v12-17a3 3 0 0 1 6 0v17-14a3 3 0 0 1 6 0v16-10a3 3 0 0 1 6 0v17c0 9-5 14-14 14-6 0-9-3-13-8L6 29c-3-4 1-8 4-5l6 6';

export function RhythmHandIcon({ hand }: { hand: Hand }) {
  return (
    <svg
      className={`rhythm-hand-icon ${hand}`}
      viewBox="0 0 48 52"
      fill="none"
      stroke="currentColor"
      strokeWidth={2.4}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d={PALM} />
    </svg>
  );
}
