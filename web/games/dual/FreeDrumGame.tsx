// Free drumming: two pads, one per hand; every tap sounds that hand's drum at
// once. No beat, no score, no record; the game only leaves through cancel.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { FreeDrumGameProps } from './dualGameProps';
import { createAudioContext, stopNodes } from '../../engine/audioContexts';
import { loadKeyBindings, loadPedalBindings, type Hand } from '../../engine/keyBindings';
import { drumVoiceOptions, scheduleDrumVoice } from '../../engine/rhythmAudio';
import { useKeyboardTapInput } from '../../engine/useKeyboardTapInput';
import type { DualRhythmConfig } from './dualRhythmConfig';
import { HANDS, handInputHint, handName } from './dualHandLabels';
import { blocksButtonActivation, RhythmHandIcon } from './DualRhythmGame';
import { useHandSensorTaps } from './useHandSensorTaps';
import './FreeDrumGame.css';

const TAP_LEAD_S = 0.005;
const UNMUTED_VOLUME = 100;

/** The volume taps sound at: the effects volume, or 100 once the trainee switched the sound on for this game. */
export function freeDrumVolume(effectsVolume: number, soundOn: boolean): number {
  if (effectsVolume > 0) return effectsVolume;
  return soundOn ? UNMUTED_VOLUME : 0;
}

const voiceOf = (config: DualRhythmConfig, hand: Hand) => (hand === 'left' ? config.leftVoice : config.rightVoice);
const voiceLabel = (voice: string) => drumVoiceOptions.find((o) => o.value === voice)?.label ?? voice;

interface DrumAudio {
  context: AudioContext | null;
  nodes: Set<AudioScheduledSourceNode>;
  open: boolean;
}

export default function FreeDrumGame({ config, effectsVolume, cancel }: FreeDrumGameProps) {
  const [bindings] = useState(() => ({ keys: loadKeyBindings(), pedals: loadPedalBindings() }));
  const [soundOn, setSoundOn] = useState(false);
  const [audioFailed, setAudioFailed] = useState(false);
  const [taps, setTaps] = useState<Record<Hand, number>>({ left: 0, right: 0 });
  const audio = useRef<DrumAudio>({ context: null, nodes: new Set(), open: true });
  const volume = freeDrumVolume(effectsVolume, soundOn);
  const latest = useRef({ volume, config });
  latest.current = { volume, config };

  useEffect(() => {
    const state = audio.current;
    state.open = true;
    return () => {
      state.open = false;
      stopNodes(state.nodes);
      state.nodes.clear();
      const { context } = state;
      state.context = null;
      context?.close().catch(() => undefined);
    };
  }, []);

  const ensureDrumAudio = useCallback(async (): Promise<AudioContext | null> => {
    const state = audio.current;
    if (!state.context || state.context.state === 'closed') state.context = createAudioContext();
    const context = state.context;
    const current = () => state.open && state.context === context;
    try {
      if (!context) throw new Error('no audio');
      if (context.state !== 'running') await context.resume();
    } catch {
      if (state.open) setAudioFailed(true);
      return null;
    }
    if (!current()) return null;
    if (context.state !== 'running') {
      setAudioFailed(true);
      return null;
    }
    setAudioFailed(false);
    return context;
  }, []);

  const freeDrumTap = useCallback(
    async (hand: Hand) => {
      const state = audio.current;
      if (!state.open) return;
      setTaps((t) => ({ ...t, [hand]: t[hand] + 1 }));
      if (latest.current.volume <= 0) return;
      const context = await ensureDrumAudio();
      if (!context || !state.open || state.context !== context) return;
      const { volume: gain, config: cfg } = latest.current;
      const nodes = scheduleDrumVoice(context, voiceOf(cfg, hand), context.currentTime + TAP_LEAD_S, context.destination, gain, false);
      for (const node of nodes) {
        state.nodes.add(node);
        node.addEventListener?.('ended', () => state.nodes.delete(node));
      }
    },
    [ensureDrumAudio],
  );

  useKeyboardTapInput({ mode: 'dual', onTap: (hand) => void freeDrumTap(hand) });
  useHandSensorTaps((hand) => void freeDrumTap(hand));

  return (
    <div
      className="free-drum"
      onKeyDown={(event) => {
        if (blocksButtonActivation(event)) event.preventDefault();
      }}
    >
      <header className="free-drum-top">
        <button type="button" className="free-drum-back" onClick={cancel}>
          返回设置
        </button>
        <h1>自由敲鼓</h1>
      </header>
      <section className="free-drum-head">
        <h2>按自己的节奏</h2>
        <p>按一下，响一下。</p>
      </section>
      <div className="free-drum-pads" role="group" aria-label="左右手鼓垫">
        {HANDS.map((hand) => (
          <button
            key={hand}
            type="button"
            className={`free-drum-pad ${hand}`}
            aria-label={`${handName(hand)}拍击`}
            onPointerDown={(event) => {
              if (event.button !== 0) return;
              event.preventDefault();
              void freeDrumTap(hand);
            }}
            onClick={(event) => {
              if (event.detail === 0 && !event.ctrlKey && !event.metaKey && !event.altKey) void freeDrumTap(hand);
            }}
          >
            {taps[hand] > 0 && <span key={taps[hand]} className="free-drum-flash" aria-hidden="true" />}
            <span className="free-drum-icon">
              <RhythmHandIcon hand={hand} />
            </span>
            <strong>{handName(hand)}</strong>
            <span className="free-drum-voice">{voiceLabel(voiceOf(config, hand))}</span>
            <small>{handInputHint(hand, bindings.keys, bindings.pedals)}</small>
          </button>
        ))}
      </div>
      <p className="free-drum-status" role="status">
        {volume <= 0 ? (
          <>
            声音已静音
            <button type="button" onClick={() => setSoundOn(true)}>
              本轮打开声音
            </button>
          </>
        ) : audioFailed ? (
          <>
            鼓声未能启动，请重试。
            <button type="button" onClick={() => void ensureDrumAudio()}>
              重试声音
            </button>
          </>
        ) : null}
      </p>
    </div>
  );
}
