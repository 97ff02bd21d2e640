import { useState, type CSSProperties } from 'react';
import { downscaleImageDataUrl, readFileAsDataUrl } from './imageDownscale';
import { OrgImageTile } from './OrgImageTile';
import { defaultOrgColor, loadOrgProfile, orgColors, orgImageMaxBytes, saveOrgProfile, type OrgProfile } from '../accounts/orgProfile';
import { pictureUrl } from '../gameKit/taskPictures';
import './OrgStudio.css';

type ImageField = 'logo' | 'qr';

export function OrgStudio() {
  const [draft, setDraft] = useState<OrgProfile>(loadOrgProfile);
  const [status, setStatus] = useState('');

  const edit = (change: Partial<OrgProfile>) => {
    setDraft((d) => ({ ...d, ...change }));
    setStatus('');
  };

  const pick = async (field: ImageField, file: File) => {
    if (file.size > orgImageMaxBytes) {
      setStatus('图片太大，请换一张 600KB 以内的图片');
      return;
    }
    try {
      const image = await downscaleImageDataUrl(await readFileAsDataUrl(file));
      edit({ [field]: image });
    } catch {
      setStatus('图片无法读取，请换一张图片');
    }
  };

  const remove = (field: ImageField) =>
    setDraft((d) => {
      const next = { ...d };
      delete next[field];
      return next;
    });

  const save = () => {
    const profile: OrgProfile = { name: draft.name.trim() };
    if (draft.logo) profile.logo = draft.logo;
    if (draft.qr) profile.qr = draft.qr;
    if (draft.color) profile.color = draft.color;
    try {
      saveOrgProfile(profile);
      setStatus('已保存');
    } catch {
      setStatus('保存失败，请换一张更小的 Logo');
    }
  };

  const color = draft.color ?? defaultOrgColor;
  const shownName = draft.name.trim() || '你的机构名称';
  const mark = draft.logo ? <img src={draft.logo} alt="" /> : <span>{Array.from(shownName)[0]}</span>;

  return (
    <section className="rhythm-page org-studio cv-card" style={{ '--org': color } as CSSProperties}>
      <h2>机构装修</h2>
      <label className="org-field">
        <span>机构名称</span>
        <input className="cv-input" value={draft.name} maxLength={20} placeholder="输入机构名称" onChange={(e) => edit({ name: e.target.value })} />
      </label>
      <div className="org-tiles">
        <OrgImageTile label="机构 Logo" image={draft.logo} square onPick={(f) => void pick('logo', f)} onRemove={() => remove('logo')} />
        <OrgImageTile label="联系二维码" image={draft.qr} square onPick={(f) => void pick('qr', f)} onRemove={() => remove('qr')} />
      </div>
      <div className="org-colors">
        <span>品牌色</span>
        {orgColors.map((swatch) => (
          <button
            key={swatch}
            type="button"
            className={`org-swatch${swatch === color ? ' on' : ''}`}
            style={{ background: swatch }}
            aria-label={swatch}
            aria-pressed={swatch === color}
            onClick={() => edit({ color: swatch })}
          />
        ))}
      </div>
      <div className="org-save-row">
        <button type="button" className="org-save-button" onClick={save}>
          保存
        </button>
        {status && <span className={status === '已保存' ? 'ok' : 'bad'}>{status}</span>}
      </div>
      <section className="org-preview" aria-label="效果预览">
        <div className="org-scene org-scene-home" style={{ backgroundImage: `url(${pictureUrl('rhythm-assessment-brain')})` }}>
          <span className="org-scene-tag">首页</span>
          <div className="org-scene-brand">
            <span className="org-mark">{mark}</span>
            <span>
              <strong>{shownName}</strong>
              <small>Tempovia</small>
            </span>
          </div>
          <div className="org-scene-title">让动作跟上节拍</div>
        </div>
        <div className="org-scene org-scene-stadium" style={{ backgroundImage: `url(${pictureUrl('rhythmSoccer')})` }}>
          <span className="org-scene-tag">足球场广告牌</span>
          <div className="org-billboard">
            {[0, 1].map((i) => (
              <span key={i} className="org-billboard-item">
                {draft.logo && <img src={draft.logo} alt="" />}
                {shownName}
              </span>
            ))}
          </div>
        </div>
        <div className="org-scene org-scene-card">
          <span className="org-scene-tag">家长成绩单</span>
          <div className="org-card-head">
            <span className="org-mark small">{mark}</span>
            {shownName}
          </div>
          <div>节拍训练成绩</div>
          <div className="org-card-value">
            96<small>%</small>
          </div>
          <div className="org-card-foot">
            {draft.qr ? <img className="org-qr" src={draft.qr} alt="" /> : <span className="org-qr empty" />}
            {shownName}
          </div>
        </div>
      </section>
    </section>
  );
}
