// Key-capture panels stop each other through one window event, so at most
// one of them records or tests keys at a time.

export const inputCaptureStartEvent = 'rhythm-input-capture-start';

export type CapturePanel = 'pedal' | 'wireless' | 'keyboard';

/** Announces a panel's capture; without a panel it cancels every panel. */
export function dispatchInputCaptureStart(panel?: CapturePanel): void {
  window.dispatchEvent(
    panel === undefined ? new Event(inputCaptureStartEvent) : new CustomEvent(inputCaptureStartEvent, { detail: panel }),
  );
}

/** The panel named by a capture event, if any. */
export function captureEventPanel(event: Event): unknown {
  return event instanceof CustomEvent ? event.detail : undefined;
}
