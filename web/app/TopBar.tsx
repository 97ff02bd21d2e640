import { useRef, useState } from 'react';
import { isAdmin } from '../accounts/roles';
import { ageFromBirthDate } from '../records/participants';
import type { Participant } from '../records/trainingTypes';
import type { FrameProps } from './navigation';
import { NavBar } from './NavBar';
import { OrgBrand } from './OrgBrand';
import { useOrgProfile } from './useOrgProfile';
import { useEscapeKey } from './useEscapeKey';
import './TopBar.css';

export type TopBarMode = 'home' | 'settings';

export interface TopBarProps extends FrameProps {
  mode: TopBarMode;
  back: () => void;
}

/** "{name} · {age} 岁", or the name alone without a birth date. */
export function participantLabel(participant: Pick<Participant, 'name' | 'birthDate'>): string {
  const age = ageFromBirthDate(participant.birthDate);
  return age === undefined ? participant.name : `${participant.name} · ${age} 岁`;
}

function HomeBrand() {
  return <OrgBrand profile={useOrgProfile()} />;
}

/** The navigation bar of the home, settings, records and leaderboard pages. */
export default function TopBar({ mode, back, participants, selectedId, selectParticipant, account, logout, go }: TopBarProps) {
  const selected = participants.find((p) => p.id === selectedId);
  const menu = useRef<HTMLDetailsElement>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  useEscapeKey(menuOpen, () => {
    if (menu.current) menu.current.open = false;
  });
  return (
    <NavBar
      className="rp-top"
      start={
        mode === 'home' ? (
          <HomeBrand />
        ) : (
          <button type="button" className="rp-back cv-nav-button outlined" onClick={back}>
            ‹ 返回
          </button>
        )
      }
    >
      {mode === 'home' ? (
        <div className="rp-top-right cv-nav-end">
          <label className="rp-chip rp-person">
            <span className="rp-avatar" aria-hidden="true">
              {selected ? Array.from(selected.name)[0] ?? '+' : '+'}
            </span>
            <select
              className="cv-select"
              aria-label="当前训练对象"
              value={participants.length ? selectedId : ''}
              disabled={participants.length === 0}
              onChange={(e) => selectParticipant(e.target.value)}
            >
              {participants.length === 0 ? (
                <option value="">尚未建立训练对象</option>
              ) : (
                participants.map((p) => (
                  <option key={p.id} value={p.id}>
                    {participantLabel(p)}
                  </option>
                ))
              )}
            </select>
            <small>切换</small>
          </label>
          <details className="rp-menu" ref={menu} onToggle={(e) => setMenuOpen(e.currentTarget.open)}>
            <summary className="cv-nav-button outlined" aria-label="菜单">
              ☰
            </summary>
            <div className="rp-menu-list">
              <button type="button" onClick={() => go('members')}>
                训练对象
              </button>
              {isAdmin(account) && (
                <button type="button" onClick={() => go('accounts')}>
                  账号与机构
                </button>
              )}
              <button type="button" onClick={logout}>
                退出登录 · {account.name}
              </button>
            </div>
          </details>
        </div>
      ) : (
        selected && (
          <div className="cv-nav-end">
            <span className="rp-chip">{participantLabel(selected)}</span>
          </div>
        )
      )}
    </NavBar>
  );
}
