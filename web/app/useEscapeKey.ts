// Escape closes what is open: a menu, a drawer. Listened to only while open,
// on the window's bubbling phase, so a panel that takes Escape for itself
// (a key recording) stops it first.
import { useEffect, useRef } from 'react';

export function useEscapeKey(open: boolean, close: () => void): void {
  const latest = useRef(close);
  latest.current = close;
  useEffect(() => {
    if (!open) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) latest.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);
}
