import appIcon from '../assets/images/rhythm-app-icon.svg';
import { isAdmin, roleLabel } from '../accounts/roles';
import type { FrameProps, ViewId } from './navigation';
import { NavBar } from './NavBar';
import './AppHeader.css';

/** The navigation bar of the views without a top bar of their own (members, accounts, result). */
export default function AppHeader({ view, participants, selectedId, selectParticipant, account, logout, go }: FrameProps & { view: ViewId }) {
  const nav = (label: string, target: ViewId, disabled = false) => (
    <button type="button" className={`cv-nav-button${view === target ? ' active' : ''}`} disabled={disabled} onClick={() => go(target)}>
      {label}
    </button>
  );
  return (
    <NavBar
      className="rhythm-app-header"
      start={
        <button type="button" className="rhythm-brand" onClick={() => go('home')}>
          <img src={appIcon} alt="" />
          <strong>Tempovia</strong>
        </button>
      }
    >
      <nav className="rhythm-app-nav">
        {nav('训练场景', 'home')}
        {nav('节拍评估', 'assessment', participants.length === 0)}
        {nav('训练对象', 'members')}
        {isAdmin(account) && nav('账号管理', 'accounts')}
      </nav>
      <label className="rhythm-participant-select">
        <span>当前训练对象</span>
        <select className="cv-select" value={participants.length ? selectedId : ''} disabled={participants.length === 0} onChange={(e) => selectParticipant(e.target.value)}>
          {participants.length === 0 ? (
            <option value="">尚未建立</option>
          ) : (
            participants.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))
          )}
        </select>
      </label>
      <div className="rhythm-account-menu">
        <strong>{account.name}</strong>
        <small>{roleLabel(account.role)}</small>
        <button type="button" className="cv-nav-button" onClick={logout}>
          退出登录
        </button>
      </div>
    </NavBar>
  );
}
