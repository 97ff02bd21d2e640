import type { OrgProfile } from '../accounts/orgProfile';
import { pictureUrl } from '../gameKit/taskPictures';
import './OrgBrand.css';

export function OrgBrand({ profile }: { profile: OrgProfile }) {
  const name = profile.name.trim();
  const mark = Array.from(name)[0];
  return (
    <div className="rp-org">
      <div className={`rp-org-logo${!profile.logo && !name ? ' app' : ''}`}>
        {profile.logo ? (
          <img src={profile.logo} alt="" />
        ) : name ? (
          <span className="rp-org-mark">{mark}</span>
        ) : (
          <img src={pictureUrl('rhythm-app-icon')} alt="" />
        )}
      </div>
      <div className="rp-org-text">
        <strong className="rp-org-name">{name || 'Tempovia'}</strong>
        {/* without an organisation the name is already the program's: no second "Tempovia" under it */}
        {name && <span className="rp-org-line">Tempovia · 机构版</span>}
      </div>
    </div>
  );
}
