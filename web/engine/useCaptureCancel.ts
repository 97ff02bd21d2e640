// Cancels a key-capture panel when another panel starts capturing, the
// settings drawer closes, or the window loses focus.
import { useEffect, useRef } from 'react';
import { captureEventPanel, inputCaptureStartEvent, type CapturePanel } from './inputCapture';

export function useCaptureCancel(own: CapturePanel, onOtherCapture: () => void, onBlur: () => void): void {
  const latest = useRef({ onOtherCapture, onBlur });
  latest.current = { onOtherCapture, onBlur };
  useEffect(() => {
    const onCapture = (event: Event) => {
      if (captureEventPanel(event) !== own) latest.current.onOtherCapture();
    };
    const onWindowBlur = () => latest.current.onBlur();
    window.addEventListener(inputCaptureStartEvent, onCapture);
    window.addEventListener('blur', onWindowBlur);
    return () => {
      window.removeEventListener(inputCaptureStartEvent, onCapture);
      window.removeEventListener('blur', onWindowBlur);
    };
  }, [own]);
}

/** Stops a key event here: no default action, no further listeners. */
export function swallowKey(event: KeyboardEvent): void {
  event.preventDefault();
  event.stopImmediatePropagation();
}

export const hasBlockingModifier = (e: KeyboardEvent): boolean => e.ctrlKey || e.altKey || e.metaKey;
