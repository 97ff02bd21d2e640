// Pop-up and chime when the combo reaches a milestone.
import { useEffect, useRef, useState } from 'react';
import { playComboChime } from './comboChime';
import './ComboMilestone.css';

export const COMBO_MILESTONES: Readonly<Record<number, string>> = {
  10: '漂亮', 20: '太稳了', 30: '节奏大师', 50: '无敌', 100: '传奇',
};
const POPUP_MS = 1300;

export function ComboMilestone({ combo }: { combo: number }) {
  const previous = useRef(combo);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const shown = useRef(0);
  const [popup, setPopup] = useState<{ value: number; key: string } | null>(null);

  useEffect(() => {
    const before = previous.current;
    previous.current = combo;
    if (combo === before) return;
    if (timer.current !== null) {
      // a change before the timer keeps the faded pop-up until the next milestone
      clearTimeout(timer.current);
      timer.current = null;
    }
    if (combo > before && COMBO_MILESTONES[combo]) {
      shown.current += 1;
      setPopup({ value: combo, key: `${Date.now()}-${shown.current}` });
      playComboChime(combo);
      timer.current = setTimeout(() => {
        timer.current = null;
        setPopup(null);
      }, POPUP_MS);
    }
  }, [combo]);

  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);

  if (!popup) return null;
  return (
    <div key={popup.key} className={`rcm rcm-${popup.value}`} role="status" aria-live="polite">
      <span className="rcm-number">{popup.value}</span>
      <span className="rcm-label">连击 · {COMBO_MILESTONES[popup.value]}</span>
    </div>
  );
}
