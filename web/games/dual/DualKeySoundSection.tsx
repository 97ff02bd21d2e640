// The keys-and-sound section of the two-hand settings: capture each hand's
// tap key, the drum volume, the tap sound and each hand's drum voice.
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import type { AudioVolumes } from '../../engine/audioVolumes';
import { dispatchInputCaptureStart } from '../../engine/inputCapture';
import {
  defaultKeyBindings, loadKeyBindings, loadPedalBindings, saveKeyBindings, validatePedalBindings, type KeyBindings,
  type Hand,
} from '../../engine/keyBindings';
import { keyLabel } from '../../engine/keyCodes';
import { drumVoiceOptions, type DrumVoice } from '../../engine/rhythmAudio';
import { previewDrumVoice } from '../../engine/soundPreview';
import { swallowKey, useCaptureCancel } from '../../engine/useCaptureCancel';
import type { DualRhythmConfig } from './dualRhythmConfig';
import { HANDS, handName } from './dualHandLabels';
import { CAPTURE_CANCELLED, KEYS_NOT_SAVED, captureTapKeyStep, savedBothKeys, savedHandKey } from './dualSettingsModel';

export interface DualKeySoundSectionProps {
  config: DualRhythmConfig;
  patch: (fields: Partial<DualRhythmConfig>) => void;
  audioVolumes: AudioVolumes;
  setAudioVolumes: (volumes: AudioVolumes) => void;
}

interface Message {
  text: string;
  error: boolean;
}

const NO_MESSAGE: Message = { text: '', error: false };

export function DualKeySoundSection({ config, patch, audioVolumes, setAudioVolumes }: DualKeySoundSectionProps) {
  const freePlay = config.practiceMode === 'freePlay';
  const [keys, setKeys] = useState<KeyBindings>(loadKeyBindings);
  const [capturing, setCapturing] = useState<Hand | null>(null);
  const [message, setMessage] = useState<Message>(NO_MESSAGE);
  const [open, setOpen] = useState(freePlay);
  const openRef = useRef(open);
  openRef.current = open;

  const stopWith = (text?: string) => {
    setCapturing(null);
    if (text !== undefined) setMessage({ text, error: false });
  };
  const capturingRef = useRef(capturing);
  capturingRef.current = capturing;
  useCaptureCancel('keyboard', () => setCapturing(null), () => {
    if (capturingRef.current) stopWith(CAPTURE_CANCELLED);
  });

  // Switching to or from free drumming opens the section (for free drumming) and ends a capture.
  const lastFreePlay = useRef(freePlay);
  useEffect(() => {
    if (lastFreePlay.current === freePlay) return;
    lastFreePlay.current = freePlay;
    setCapturing(null);
    if (freePlay) setOpen(true);
  }, [freePlay]);

  // captureTapKey
  useEffect(() => {
    if (!capturing) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (!openRef.current) return;
      swallowKey(event);
      const step = captureTapKeyStep(event, capturing, keys, loadPedalBindings());
      if (step.kind === 'ignore') return;
      if (step.kind === 'cancel') stopWith(step.message);
      else if (step.kind === 'error') setMessage({ text: step.message, error: true });
      else if (saveKeyBindings(step.candidate)) {
        setKeys(step.candidate);
        setCapturing(null);
        setMessage({ text: savedHandKey(capturing, step.candidate[capturing]), error: false });
      } else {
        setCapturing(null);
        setMessage({ text: KEYS_NOT_SAVED, error: true });
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [capturing, keys]);

  const startCapture = (hand: Hand) => {
    dispatchInputCaptureStart('keyboard');
    setCapturing(hand);
    setMessage(NO_MESSAGE);
  };

  const saveWholeKeyBindings = (bindings: KeyBindings) => {
    const problem = validatePedalBindings(loadPedalBindings(), bindings);
    if (problem) {
      setMessage({ text: problem, error: true });
      return;
    }
    const saved = saveKeyBindings(bindings);
    if (saved) setKeys({ ...bindings });
    setCapturing(null);
    setMessage(saved ? { text: savedBothKeys(bindings), error: false } : { text: KEYS_NOT_SAVED, error: true });
  };

  const onSummaryClick = (event: MouseEvent<HTMLElement>) => {
    event.preventDefault();
    if (open) setCapturing(null);
    setOpen(!open);
  };

  const status = message.text || (capturing ? `请按${handName(capturing)}的新按键` : '');

  return (
    <details className="dual-keys-sound" open={open}>
      <summary onClick={onSummaryClick}>
        <strong>按键与声音</strong>
        <small>
          左手 {keyLabel(keys.left)} · 右手 {keyLabel(keys.right)}
        </small>
      </summary>

      <section className="dual-tap-keys" aria-label="电脑拍击按键">
        <header>
          <strong>电脑拍击按键</strong>
          <button type="button" onClick={() => saveWholeKeyBindings({ ...defaultKeyBindings })}>
            恢复 A / L
          </button>
        </header>
        <div className="dual-key-cards">
          {HANDS.map((hand) => (
            <button
              key={hand}
              type="button"
              className={`dual-key-card ${hand}${capturing === hand ? ' capturing' : ''}`}
              aria-pressed={capturing === hand}
              aria-label={`${handName(hand)}拍击键：${keyLabel(keys[hand])}，点击更改`}
              onClick={() => startCapture(hand)}
            >
              <span>{hand === 'left' ? '左手拍击' : '右手拍击'}</span>
              <small>{capturing === hand ? '请按新按键' : '点击更改按键'}</small>
              <strong>{keyLabel(keys[hand])}</strong>
            </button>
          ))}
        </div>
        {capturing && (
          <button type="button" className="dual-capture-cancel" onClick={() => stopWith(CAPTURE_CANCELLED)}>
            取消设置（Esc）
          </button>
        )}
        <p className={`dual-key-status${message.error ? ' error' : ''}`} aria-live="polite">
          {status}
        </p>
      </section>

      <label className="dual-drum-volume">
        <span>架子鼓音量</span>
        <input
          type="range"
          min={0}
          max={300}
          step={10}
          value={audioVolumes.effects}
          onChange={(e) => setAudioVolumes({ ...audioVolumes, effects: Number(e.target.value) })}
        />
        <span>{audioVolumes.effects}%</span>
      </label>

      {!freePlay && (
        <div className="dual-tap-sound">
          <strong>标准鼓声提示</strong>
          <label>
            <input type="checkbox" checked={config.tapSoundEnabled === true} onChange={(e) => patch({ tapSoundEnabled: e.target.checked })} />
            拍击发声
          </label>
        </div>
      )}

      <div className="dual-voices">
        {HANDS.map((hand) => {
          const current = hand === 'left' ? config.leftVoice : config.rightVoice;
          return (
            <div key={hand} className={`dual-voice ${hand}`}>
              <header>
                <strong>{hand === 'left' ? '左手架子鼓' : '右手架子鼓'}</strong>
                <small>点击试听</small>
                <span className="dual-voice-tag">{handName(hand)}</span>
              </header>
              <div className="dual-voice-options">
                {drumVoiceOptions.map((option) => {
                  const on = option.value === current;
                  return (
                    <button
                      key={option.value}
                      type="button"
                      className={on ? 'on' : undefined}
                      aria-pressed={on}
                      onClick={() => {
                        patch(hand === 'left' ? { leftVoice: option.value } : { rightVoice: option.value });
                        void previewDrumVoice(option.value as DrumVoice, audioVolumes.effects);
                      }}
                    >
                      <span aria-hidden="true">{option.symbol}</span>
                      <strong>{option.label}</strong>
                      <small>{option.description}</small>
                    </button>
                  );
                })}
              </div>
            </div>
          );
        })}
      </div>
    </details>
  );
}
