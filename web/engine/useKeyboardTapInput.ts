// Key, pedal and wireless-button taps for a game, taken on the window before
// any other handler. A tap's time is the key event's own stamp.
import { useEffect, useRef } from 'react';
import type { Hand } from './keyBindings';
import { loadKeyBindings, loadPedalBindings, loadWirelessButtonKey } from './keyBindings';
import { KeyTapTracker, isTextEntryTarget, type TapMode } from './keyTapTracker';
import { compensateTapTime, normalizeEventTimestamp, watchEventStamps } from './tapTime';

export interface KeyboardTapOptions {
  enabled?: boolean;
  mode: TapMode;
  onTap: (hand: Hand, time?: number) => void;
  eventTiming?: boolean;
  compensateAudio?: boolean;
}

export function useKeyboardTapInput(options: KeyboardTapOptions): void {
  const latest = useRef(options);
  latest.current = options;
  const enabled = options.enabled ?? true;
  const { mode } = options;

  useEffect(() => {
    if (!enabled) return undefined;
    watchEventStamps();
    const tracker = new KeyTapTracker(mode, loadPedalBindings(), loadKeyBindings(), loadWirelessButtonKey());

    const onKeyDown = (event: KeyboardEvent) => {
      const result = tracker.keydown(event, isTextEntryTarget(event.target));
      if (result.prevent) {
        event.preventDefault();
        event.stopPropagation();
      }
      if (!result.tap) return;
      const { onTap, eventTiming, compensateAudio } = latest.current;
      if (eventTiming) {
        const time = compensateTapTime(normalizeEventTimestamp(event.timeStamp), result.tap.wireless ? 'button' : 'wired', {
          includeAudio: compensateAudio !== false,
        });
        onTap(result.tap.hand, time);
      } else {
        onTap(result.tap.hand);
      }
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (tracker.keyup(event, isTextEntryTarget(event.target)).prevent) {
        event.preventDefault();
        event.stopPropagation();
      }
    };
    const onBlur = () => tracker.reset();
    const onVisibility = () => {
      if (document.hidden) tracker.reset();
    };

    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('keyup', onKeyUp, true);
    window.addEventListener('blur', onBlur);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      window.removeEventListener('keyup', onKeyUp, true);
      window.removeEventListener('blur', onBlur);
      document.removeEventListener('visibilitychange', onVisibility);
      tracker.reset();
    };
  }, [enabled, mode]);
}
