// The audio output of a game's effect sounds: opened at the first sound that
// needs it, resumed when the page has suspended it, closed on unmount.
import { useCallback, useEffect, useRef } from 'react';
import { createAudioContext } from '../../engine/audioContexts';

export interface EffectsAudio {
  /** Plays through the output, opening it first when there is none yet. */
  play: (sound: (context: AudioContext) => void) => void;
  /** Plays only when the output is already open. */
  playIfOpen: (sound: (context: AudioContext) => void) => void;
}

export function useEffectsAudio(): EffectsAudio {
  const contextRef = useRef<AudioContext | null>(null);

  useEffect(() => () => {
    const context = contextRef.current;
    contextRef.current = null;
    context?.close().catch(() => undefined);
  }, []);

  const playIfOpen = useCallback((sound: (context: AudioContext) => void) => {
    const context = contextRef.current;
    if (!context) return;
    // A refused resume only means this sound is not heard.
    if (context.state !== 'running') context.resume().catch(() => undefined);
    sound(context);
  }, []);

  const play = useCallback((sound: (context: AudioContext) => void) => {
    if (!contextRef.current) contextRef.current = createAudioContext();
    playIfOpen(sound);
  }, [playIfOpen]);

  return { play, playIfOpen };
}
