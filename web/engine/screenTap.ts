// Screen taps for every game: taken on the press, at the pointer event's own
// time stamp, so a finger or button held down never makes a tap late. Every
// finger's press is a tap, so two hands on two pads at once give two taps. A
// keyboard activation of a tap button (a click without a press) is a tap too.
import type { MouseEvent, PointerEvent } from 'react';
import { normalizeEventTimestamp } from './tapTime';
import type { TapMeta } from './wristTap';

export interface ScreenTapHandlers<T extends Element> {
  onPointerDown: (event: PointerEvent<T>) => void;
  onClick: (event: MouseEvent<T>) => void;
}

/** The tap's page time (ms) and the event, for games that look at where it landed. */
export type ScreenTap<T extends Element> = (time: number, event: PointerEvent<T> | MouseEvent<T>) => void;

export function screenTapHandlers<T extends Element>(onTap: ScreenTap<T>): ScreenTapHandlers<T> {
  return {
    onPointerDown: (event) => {
      // Only the primary button (a touch is one); synthetic presses may carry no button at all.
      if (event.button > 0) return;
      // Keeps focus off the tap area, so a later Space is not also a click on it.
      event.preventDefault();
      onTap(normalizeEventTimestamp(event.timeStamp), event);
    },
    onClick: (event) => {
      if (event.detail === 0) onTap(normalizeEventTimestamp(event.timeStamp), event);
    },
  };
}

const SCREEN: TapMeta = { inputSource: 'screen' };

/** Screen-tap handlers that hand each tap to an engine round as a screen tap. */
export function engineScreenTapHandlers<T extends Element>(tap: (time: number, meta: TapMeta) => unknown): ScreenTapHandlers<T> {
  return screenTapHandlers<T>((time) => {
    tap(time, SCREEN);
  });
}
