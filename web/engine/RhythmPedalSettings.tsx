// Record, test, swap and reset the two foot-pedal keys.
import { useEffect, useRef, useState } from 'react';
import { dispatchInputCaptureStart } from './inputCapture';
import {
  clearPedalBindings, isDefaultPedalBindings, loadKeyBindings, loadPedalBindings, normalizePedalBindings,
  savePedalBindings, validatePedalBindings, type Hand, type PedalBindings,
} from './keyBindings';
import { isPedalKey, pedalKeyLabel } from './keyCodes';
import { hasBlockingModifier, swallowKey, useCaptureCancel } from './useCaptureCancel';
import './RhythmPedalSettings.css';

export { inputCaptureStartEvent } from './inputCapture';

export const PEDALS_NOT_SAVED = '踏板设置未保存，请重试。';
const SIDE_NAME: Record<Hand, string> = { left: '左踏板', right: '右踏板' };
const SIDES: Hand[] = ['left', 'right'];

interface Message {
  text: string;
  error: boolean;
}

export function RhythmPedalSettings() {
  const [open, setOpen] = useState(false);
  const [pedals, setPedals] = useState<PedalBindings>(() => loadPedalBindings());
  const [recording, setRecording] = useState<Hand | null>(null);
  const [testing, setTesting] = useState(false);
  const [counts, setCounts] = useState({ left: 0, right: 0 });
  const [pressed, setPressed] = useState({ left: false, right: false });
  const [message, setMessage] = useState<Message>({ text: '', error: false });
  const held = useRef(new Set<string>());
  const waiting = useRef<string | null>(null);

  const cancel = () => {
    setRecording(null);
    setTesting(false);
    setPressed({ left: false, right: false });
    held.current.clear();
    waiting.current = null;
  };
  const clearMessage = () => setMessage({ text: '', error: false });
  useCaptureCancel('pedal', cancel, () => {
    cancel();
    clearMessage();
  });

  const saveCandidate = (candidate: PedalBindings): boolean => {
    const problem = validatePedalBindings(candidate, loadKeyBindings());
    if (problem) {
      setMessage({ text: problem, error: true });
      return false;
    }
    if (!savePedalBindings(candidate)) {
      setMessage({ text: PEDALS_NOT_SAVED, error: true });
      return false;
    }
    setPedals(normalizePedalBindings(candidate));
    setMessage((m) => ({ ...m, error: false }));
    return true;
  };

  const sideOf = (code: string): Hand | undefined => SIDES.find((side) => pedals[side] === code);

  useEffect(() => {
    if (!open || (recording === null && !testing)) return undefined;
    const onDown = (e: KeyboardEvent) => {
      swallowKey(e);
      if (e.repeat || held.current.has(e.code)) return;
      held.current.add(e.code);
      if (e.code === 'Escape') {
        cancel();
        clearMessage();
        return;
      }
      if (waiting.current !== null) return;
      if (hasBlockingModifier(e)) {
        setMessage({ text: '请单独踩一个踏板', error: true });
        return;
      }
      if (recording) {
        if (!isPedalKey(e.code)) {
          setMessage({ text: '这个按键不能用', error: true });
          return;
        }
        if (saveCandidate({ ...pedals, [recording]: e.code })) {
          setMessage({ text: '已保存', error: false });
          waiting.current = e.code;
        }
        return;
      }
      const side = sideOf(e.code);
      if (side) {
        setCounts((c) => ({ ...c, [side]: c[side] + 1 }));
        setPressed((p) => ({ ...p, [side]: true }));
        clearMessage();
      } else {
        setMessage((m) => ({ ...m, text: '这个踏板还没录入' }));
      }
    };
    const onUp = (e: KeyboardEvent) => {
      swallowKey(e);
      held.current.delete(e.code);
      if (e.code === waiting.current) {
        waiting.current = null;
        setRecording(null);
      }
      const side = sideOf(e.code);
      if (side) setPressed((p) => ({ ...p, [side]: false }));
    };
    window.addEventListener('keydown', onDown, true);
    window.addEventListener('keyup', onUp, true);
    return () => {
      window.removeEventListener('keydown', onDown, true);
      window.removeEventListener('keyup', onUp, true);
    };
    // saveCandidate and sideOf read the same pedals this effect depends on
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, recording, testing, pedals]);

  const record = (side: Hand) => {
    dispatchInputCaptureStart('pedal');
    cancel();
    setRecording(side);
    setMessage({ text: `踩一下${SIDE_NAME[side]}`, error: false });
  };
  const toggleTest = () => {
    if (testing) {
      cancel();
      clearMessage();
      return;
    }
    dispatchInputCaptureStart('pedal');
    cancel();
    setTesting(true);
    setCounts({ left: 0, right: 0 });
    clearMessage();
  };
  const swap = () => {
    cancel();
    if (saveCandidate({ left: pedals.right, right: pedals.left })) clearMessage();
  };
  const reset = () => {
    cancel();
    if (!clearPedalBindings()) {
      setMessage({ text: PEDALS_NOT_SAVED, error: true });
      return;
    }
    setPedals(loadPedalBindings());
    clearMessage();
  };

  const anyBound = Boolean(pedals.left || pedals.right);
  return (
    <details
      className="rhythm-pedal-settings rhythm-input-panel cv-card"
      open={open}
      onToggle={(e) => {
        const nowOpen = (e.currentTarget as HTMLDetailsElement).open;
        if (!nowOpen) cancel();
        setOpen(nowOpen);
      }}
    >
      <summary>
        <span className="rip-marker" aria-hidden="true">{open ? '−' : '＋'}</span>
        <strong>脚踏板</strong>
        <small>
          左 {pedalKeyLabel(pedals.left)} · 右 {pedalKeyLabel(pedals.right)}
        </small>
      </summary>
      <div className="rip-cards">
        {SIDES.map((side) => (
          <button
            key={side}
            type="button"
            className={`rip-card ${side}${recording === side || pressed[side] ? ' active' : ''}`}
            aria-label={`录入${SIDE_NAME[side]}`}
            aria-pressed={recording === side}
            onClick={() => record(side)}
          >
            <strong>{SIDE_NAME[side]}</strong>
            <small>{recording === side ? '请踩一下' : '录入'}</small>
            <span className="rip-key">{pedalKeyLabel(pedals[side])}</span>
          </button>
        ))}
      </div>
      <div className="rip-actions">
        <button type="button" className="cv-button" disabled={!anyBound} onClick={toggleTest}>
          {testing ? '结束测试' : '测试'}
        </button>
        <button type="button" className="cv-button" disabled={!(pedals.left && pedals.right)} onClick={swap}>
          互换
        </button>
        <button type="button" className="cv-button" disabled={isDefaultPedalBindings(pedals)} onClick={reset}>
          恢复默认
        </button>
        {recording && (
          <button
            type="button"
            onClick={() => {
              cancel();
              clearMessage();
            }}
          >
            取消
          </button>
        )}
      </div>
      {testing && (
        <div className="rip-counters" aria-label="踏板测试计数">
          {SIDES.map((side) => (
            <div key={side} className={`rip-counter ${side}${pressed[side] ? ' pressed' : ''}`}>
              {SIDE_NAME[side]} {counts[side]} 次
            </div>
          ))}
        </div>
      )}
      {message.text && (
        <p className={`rip-message${message.error ? ' error' : ''}`} role="status" aria-live="polite">
          {message.text}
        </p>
      )}
    </details>
  );
}
