// Drives a built-in game in jsdom: fake page and audio clock, fake timers for
// the countdown and feedback, and stage presses at chosen page times.
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ReactElement } from 'react';
import { installFakeClock, type InstalledClock } from '../../engine/testing/fakeClock';

export interface PlayRound {
  /** Page time of beat k as heard, for a round whose audio started at the countdown's end. */
  beatAt: (k: number) => number;
  runTo: (time: number) => void;
  press: () => void;
  stage: () => HTMLElement;
  screenRoot: () => HTMLElement;
}

let installed: InstalledClock | null = null;

export function installGameClock(): void {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  installed = installFakeClock();
}

export function restoreGameClock(): void {
  installed?.restore();
  installed = null;
  vi.useRealTimers();
  localStorage.clear();
}

const settle = () =>
  act(async () => {
    for (let i = 0; i < 8; i += 1) await Promise.resolve();
  });

/** Renders the game, lets its pre-start countdown run out and its audio start. */
export async function startRound(game: ReactElement, bpm: number): Promise<PlayRound> {
  if (!installed) throw new Error('installGameClock first');
  const { clock } = installed;
  render(game);
  // each step is scheduled once the previous one has rendered
  for (let step = 0; step < 3; step += 1) act(() => vi.advanceTimersByTime(800));
  await settle();
  const start = clock.now;
  const beatMs = 60000 / bpm;
  // timers (feedback) follow the page clock so they expire as the round goes on
  const runTo = (time: number) =>
    act(() => {
      while (clock.now + 16 <= time) {
        clock.tick(16);
        vi.advanceTimersByTime(16);
      }
      const rest = time - clock.now;
      if (rest > 0) {
        clock.tick(rest);
        vi.advanceTimersByTime(rest);
      }
    });
  const stage = () => screen.getByRole('button', { name: '节拍击掌区域' });
  return {
    beatAt: (k) => start + 800 + (3 + k) * beatMs,
    runTo,
    press: () => fireEvent.pointerDown(stage(), { button: 0 }),
    stage,
    screenRoot: () => stage().closest('.training-screen') as HTMLElement,
  };
}
