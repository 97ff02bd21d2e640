import { useState, type FormEvent } from 'react';
import { registerAccount, signIn, type Account } from './accountStore';
import { messageOf } from '../lib/errorMessage';
import './SignInScreen.css';

type Mode = 'login' | 'register';

// Limited here rather than by the field's maxlength, so a pasted "138 0000 0001"
// keeps all its digits.
const onlyDigits = (text: string) => text.replace(/[^0-9]/g, '').slice(0, 11);

/** The sign-in gate: signs in an existing account or registers a new one. */
export default function SignInScreen({ complete }: { complete: (account: Account) => void }) {
  const [mode, setMode] = useState<Mode>('login');
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  const choose = (next: Mode) => {
    setMode(next);
    setError('');
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError('');
    if (mode === 'register' && password !== confirm) {
      setError('两次输入的密码不一致');
      return;
    }
    setBusy(true);
    try {
      const account = mode === 'register' ? await registerAccount(name, phone, password) : await signIn(phone, password);
      complete(account);
    } catch (failure) {
      setError(messageOf(failure) ?? '操作失败，请重试');
    } finally {
      setBusy(false);
    }
  };

  const tab = (value: Mode, label: string) => (
    <button type="button" className={mode === value ? 'active' : ''} aria-pressed={mode === value} onClick={() => choose(value)}>
      {label}
    </button>
  );

  return (
    <div className="auth-screen auth-screen-rhythm">
      <div className="auth-card">
        <h1 className="auth-rhythm-title">Tempovia</h1>
        <div className="auth-tabs">
          {tab('login', '登录')}
          {tab('register', '注册')}
        </div>
        <form className="auth-form" onSubmit={submit}>
          {mode === 'register' && (
            <label>
              姓名或昵称
              <input type="text" autoComplete="name" value={name} onChange={(e) => setName(e.target.value)} />
            </label>
          )}
          <label>
            手机号码
            <input
              type="tel"
              inputMode="numeric"
              autoComplete="tel"
              placeholder="请输入 11 位手机号"
              value={phone}
              onChange={(e) => setPhone(onlyDigits(e.target.value))}
            />
          </label>
          <label>
            登录密码
            <input
              type="password"
              autoComplete={mode === 'login' ? 'current-password' : 'new-password'}
              placeholder="至少 8 位"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
          </label>
          {mode === 'register' && (
            <label>
              确认密码
              <input
                type="password"
                autoComplete="new-password"
                placeholder="再次输入密码"
                value={confirm}
                onChange={(e) => setConfirm(e.target.value)}
              />
            </label>
          )}
          {error && (
            <p className="auth-error" role="alert">
              {error}
            </p>
          )}
          <button type="submit" className="primary auth-submit" disabled={busy}>
            {busy ? '正在处理…' : mode === 'login' ? '进入Tempovia' : '注册并登录'}
          </button>
        </form>
      </div>
    </div>
  );
}
