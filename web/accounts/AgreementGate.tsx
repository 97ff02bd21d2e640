import { useState } from 'react';
import appIcon from '../assets/images/rhythm-app-icon.svg';
import { acceptAgreement } from './agreement';
import LegalDocumentModal from './LegalDocumentModal';
import { privacyPolicy, userAgreement, type LegalDocument } from './legalDocuments';
import './AgreementGate.css';

/** Asks once per computer for the user agreement and the privacy policy. */
export default function AgreementGate({ onAgree }: { onAgree: () => void }) {
  const [checked, setChecked] = useState(false);
  const [warn, setWarn] = useState(false);
  const [openDoc, setOpenDoc] = useState<LegalDocument | null>(null);

  const go = () => {
    if (!checked) {
      setWarn(true);
      return;
    }
    acceptAgreement();
    onAgree();
  };

  const docButton = (doc: LegalDocument, label: string) => (
    <button
      type="button"
      className="lg-link"
      onClick={(event) => {
        event.preventDefault();
        setOpenDoc(doc);
      }}
    >
      {label}
    </button>
  );

  return (
    <div className="lg-gate">
      <div className="lg-card">
        <img className="lg-icon" src={appIcon} alt="" width={120} height={120} />
        <h1>欢迎使用Tempovia</h1>
        <label className={warn ? 'lg-check warn' : 'lg-check'}>
          <input
            type="checkbox"
            checked={checked}
            onChange={(e) => {
              setChecked(e.target.checked);
              setWarn(false);
            }}
          />
          <span>
            我已阅读并同意{docButton(userAgreement, '《用户协议》')}和{docButton(privacyPolicy, '《隐私政策》')}
          </span>
        </label>
        <button type="button" className="primary lg-go" onClick={go}>
          同意并开始
        </button>
      </div>
      {openDoc && <LegalDocumentModal doc={openDoc} onClose={() => setOpenDoc(null)} />}
    </div>
  );
}
