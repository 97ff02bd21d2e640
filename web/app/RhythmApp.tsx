import { useEffect, useState } from 'react';
import appIcon from '../assets/images/rhythm-app-icon.svg';
import AccountsView from '../frame/AccountsView';
import { getCurrentAccount, isAdmin, listAccounts, roleLabel, signOut, type Account } from '../frame/accountStore';
import AgreementGate from '../frame/AgreementGate';
import { hasAcceptedAgreement } from '../frame/agreement';
import SignInScreen from '../frame/SignInScreen';
import StorageIssueBanner from '../frame/StorageIssueBanner';
import { onStorageIssue, type StorageIssue } from '../frame/storageIssues';
import './RhythmApp.css';

type View = 'home' | 'accounts';

/** The main interface's root: data loading, agreement and sign-in gates, then the views. */
export default function RhythmApp() {
  const [account, setAccount] = useState<Account>();
  const [accounts, setAccounts] = useState<Account[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [agreed, setAgreed] = useState(hasAcceptedAgreement);
  const [view, setView] = useState<View>('home');
  const [storageIssue, setStorageIssue] = useState<StorageIssue>();

  useEffect(() => {
    let live = true;
    const stop = onStorageIssue((issue) => setStorageIssue(issue));
    void getCurrentAccount().then((current) => {
      if (!live) return;
      if (current) setAccount(current);
      else setLoaded(true);
    });
    return () => {
      live = false;
      stop();
    };
  }, []);

  useEffect(() => {
    if (!account) return;
    let live = true;
    setLoaded(false);
    void listAccounts().then((list) => {
      if (!live) return;
      setAccounts(list);
      setLoaded(true);
    });
    return () => {
      live = false;
    };
  }, [account]);

  const logout = async () => {
    try {
      await signOut();
    } catch {
      return; // the account store has reported why; the user stays signed in
    }
    setAccount(undefined);
    setAccounts([]);
    setView('home');
    setLoaded(true);
  };

  if (!loaded) {
    return (
      <div className="rhythm-app-loading">
        <img className="rhythm-app-icon" src={appIcon} alt="" />
        正在读取账号和节奏训练数据…
      </div>
    );
  }
  if (!agreed) return <AgreementGate onAgree={() => setAgreed(true)} />;
  if (!account) return <SignInScreen complete={setAccount} />;

  const admin = isAdmin(account);
  return (
    <div className="rhythm-app-shell">
      {storageIssue && <StorageIssueBanner issue={storageIssue} onClose={() => setStorageIssue(undefined)} />}
      <header className="rhythm-app-header">
        <button type="button" className="rhythm-app-brand" onClick={() => setView('home')}>
          Tempovia
        </button>
        <span className="rhythm-account-menu">
          {account.name} · {roleLabel(account.role)}
        </span>
        {admin && (
          <button type="button" onClick={() => setView('accounts')}>
            账号管理
          </button>
        )}
        <button type="button" onClick={() => void logout()}>
          退出登录
        </button>
      </header>
      {view === 'accounts' && admin ? (
        <AccountsView
          current={account}
          changed={async () => {
            setAccounts(await listAccounts());
          }}
        />
      ) : (
        <main className="rhythm-app-home">
          <h1>你好，{account.name}</h1>
          <p>本机共有 {accounts.length} 个账号。</p>
        </main>
      )}
    </div>
  );
}
