// Record, test and unbind the wireless button's key.
import { useEffect, useRef, useState } from 'react';
import { dispatchInputCaptureStart } from './inputCapture';
import { loadWirelessButtonKey, saveWirelessButtonKey } from './keyBindings';
import { isWirelessButtonKey, pedalKeyLabel } from './keyCodes';
import { hasBlockingModifier, swallowKey, useCaptureCancel } from './useCaptureCancel';
import './RhythmPedalSettings.css';

type Activity = 'none' | 'recording' | 'testing';

export function wirelessKeyLabel(code: string): string {
  return code === 'Enter' || code === 'NumpadEnter' ? '回车' : pedalKeyLabel(code);
}

export function WirelessButtonSettings({ dual = false }: { dual?: boolean }) {
  const [bound, setBound] = useState<string | null>(() => loadWirelessButtonKey());
  const [activity, setActivity] = useState<Activity>('none');
  const [count, setCount] = useState(0);
  const [pressed, setPressed] = useState(false);
  const [message, setMessage] = useState('');
  const held = useRef(new Set<string>());
  const waiting = useRef<string | null>(null);

  const cancel = (clearMessage = false) => {
    setActivity('none');
    setPressed(false);
    held.current.clear();
    waiting.current = null;
    if (clearMessage) setMessage('');
  };
  useCaptureCancel('wireless', () => cancel(), () => cancel());

  const start = (next: Activity) => {
    dispatchInputCaptureStart('wireless');
    cancel();
    setCount(0);
    setActivity(next);
    setMessage(next === 'recording' ? '按一下无线按钮' : '按按钮试试');
  };

  useEffect(() => {
    if (activity === 'none') return undefined;
    const onDown = (e: KeyboardEvent) => {
      swallowKey(e);
      if (e.code === 'Escape') {
        cancel(true);
        return;
      }
      if (held.current.has(e.code) || e.repeat) return;
      held.current.add(e.code);
      if (hasBlockingModifier(e) || !isWirelessButtonKey(e.code)) {
        setMessage('请用单个按键');
        return;
      }
      if (activity === 'recording') {
        if (waiting.current !== null) return;
        waiting.current = e.code;
        setPressed(true);
        setMessage('松开按钮');
      } else if (e.code === bound) {
        setCount((n) => n + 1);
        setPressed(true);
        setMessage('');
      } else {
        setMessage('不是已录入的按钮');
      }
    };
    const onUp = (e: KeyboardEvent) => {
      swallowKey(e);
      held.current.delete(e.code);
      if (activity === 'recording' && e.code === waiting.current) {
        if (saveWirelessButtonKey(e.code)) {
          setBound(e.code);
          setCount(0);
          setActivity('testing');
          setMessage('已保存');
        } else {
          setMessage('未保存，请重录');
          setActivity('none');
        }
        waiting.current = null;
      }
      if (e.code === bound || activity === 'recording') setPressed(false);
    };
    window.addEventListener('keydown', onDown, true);
    window.addEventListener('keyup', onUp, true);
    return () => {
      window.removeEventListener('keydown', onDown, true);
      window.removeEventListener('keyup', onUp, true);
    };
  }, [activity, bound]);

  const unbind = () => {
    cancel();
    if (saveWirelessButtonKey(null)) {
      setBound(null);
      setMessage('');
    } else {
      setMessage('解绑失败，请重试');
    }
  };

  return (
    <section className="rhythm-input-panel wireless-button-settings cv-card" aria-label="无线按钮">
      <div className="rip-head">
        <strong>无线按钮</strong>
        <small>{bound ? `已录入 · ${wirelessKeyLabel(bound)}${dual ? ' · 左手' : ''}` : '未录入'}</small>
      </div>
      <div className="rip-actions">
        <button type="button" className="cv-button" onClick={() => start('recording')}>
          {activity === 'recording' ? '等待按下…' : bound ? '重新录入' : '录入按钮'}
        </button>
        <button
          type="button"
          className="cv-button"
          disabled={!bound}
          onClick={() => (activity === 'testing' ? cancel(true) : start('testing'))}
        >
          {activity === 'testing' ? '结束测试' : '测试'}
        </button>
        {activity === 'recording' && (
          <button type="button" className="cv-button" onClick={() => cancel(true)}>
            取消
          </button>
        )}
        {bound && (
          <button type="button" className="cv-button" onClick={unbind}>
            解绑
          </button>
        )}
      </div>
      {activity === 'testing' && (
        <div className={`rip-counter${pressed ? ' pressed' : ''}`}>
          拍击 {count} 次
        </div>
      )}
      {message && (
        <p className="rip-message" role="status">
          {message}
        </p>
      )}
    </section>
  );
}
