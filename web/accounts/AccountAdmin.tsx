import { useEffect, useState, type FormEvent } from 'react';
import { listAccounts, maskPhone, resetAccountPassword, roleLabel, setAccountRole, type Account, type Role } from './accountStore';
import { messageOf } from '../lib/errorMessage';
import './AccountAdmin.css';

export interface AccountAdminProps {
  /** The signed-in account. */
  current: Account;
  /** Awaited after every successful change. */
  changed: () => Promise<void> | void;
}

/** Lists the local accounts, changes roles and resets passwords. */
export default function AccountAdmin({ current, changed }: AccountAdminProps) {
  const [accounts, setAccounts] = useState<Account[]>([]);
  const [status, setStatus] = useState('');
  const [busy, setBusy] = useState(false);
  const [openId, setOpenId] = useState<string | null>(null);
  const [password, setPassword] = useState('');
  const [again, setAgain] = useState('');

  useEffect(() => {
    let live = true;
    void listAccounts().then((list) => {
      if (live) setAccounts(list);
    });
    return () => {
      live = false;
    };
  }, []);

  const runChange = async (call: () => Promise<unknown>): Promise<boolean> => {
    setBusy(true);
    setStatus('');
    try {
      await call();
      setAccounts(await listAccounts());
      await changed();
      setStatus('已保存。');
      return true;
    } catch (failure) {
      setStatus(messageOf(failure) ?? '保存失败，请重试。');
      return false;
    } finally {
      setBusy(false);
    }
  };

  const openForm = (id: string) => {
    setOpenId(id);
    setPassword('');
    setAgain('');
    setStatus('');
  };

  const closeForm = () => {
    setOpenId(null);
    setPassword('');
    setAgain('');
  };

  const sendPassword = async (event: FormEvent, id: string) => {
    event.preventDefault();
    if (password !== again) {
      setStatus('两次输入的密码不一致。');
      return;
    }
    if (await runChange(() => resetAccountPassword(id, password))) closeForm();
  };

  const me = accounts.find((a) => a.id === current.id) ?? current;
  const superadminExists = accounts.some((a) => a.role === 'superadmin');
  const rolesLocked = superadminExists && me.role !== 'superadmin';

  return (
    <div className="rhythm-page rhythm-settings-page org-accounts">
      <section className="rhythm-settings-card cv-card">
        <h2>账号管理</h2>
        {status && (
          <p className="account-status" role="status">
            {status}
          </p>
        )}
        <ul className="account-list">
          {accounts.map((account) => {
            const canReset = Boolean(account.phone) && (account.role !== 'superadmin' || account.id === current.id);
            return (
              <li key={account.id} className="account-row">
                <div className="account-main">
                  <div className="account-who">
                    <strong>{account.name}</strong>
                    <span className="account-meta">
                      {maskPhone(account.phone)} · {roleLabel(account.role)}
                    </span>
                  </div>
                  <label className="account-role">
                    账号权限
                    <select
                      className="cv-select"
                      value={account.role}
                      disabled={busy || account.id === current.id || account.role === 'superadmin' || rolesLocked}
                      onChange={(e) => void runChange(() => setAccountRole(account.id, e.target.value as Role))}
                    >
                      {account.role === 'superadmin' && <option value="superadmin">超级管理员</option>}
                      <option value="staff">管理员</option>
                      <option value="student">学员</option>
                    </select>
                  </label>
                  {canReset && (
                    <button type="button" className="cv-button" disabled={busy} onClick={() => openForm(account.id)}>
                      重设密码
                    </button>
                  )}
                </div>
                {openId === account.id && (
                  <form className="account-password-form" onSubmit={(e) => void sendPassword(e, account.id)}>
                    <label>
                      新密码
                      <input className="cv-input" type="password" autoComplete="new-password" required minLength={8} value={password} onChange={(e) => setPassword(e.target.value)} />
                    </label>
                    <label>
                      再次输入
                      <input className="cv-input" type="password" autoComplete="new-password" required minLength={8} value={again} onChange={(e) => setAgain(e.target.value)} />
                    </label>
                    <button type="submit" className="primary" disabled={busy}>
                      保存密码
                    </button>
                    <button type="button" onClick={closeForm}>
                      取消
                    </button>
                  </form>
                )}
              </li>
            );
          })}
        </ul>
      </section>
    </div>
  );
}
