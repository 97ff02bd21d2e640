import { useEffect } from 'react';
import serviceQr from '../assets/images/service-qr.svg';
import { OPERATOR_CONTACT } from '../lib/config';
import type { LegalDocument } from './legalDocuments';

/** One legal document over a dimming layer; Escape, the layer or × close it. */
export default function LegalDocumentModal({ doc, onClose }: { doc: LegalDocument; onClose: () => void }) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onClose]);

  return (
    <div
      className="lg-mask"
      role="dialog"
      aria-modal="true"
      aria-label={doc.title}
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <article className="lg-doc">
        <header className="lg-head">
          <h2>{doc.title}</h2>
          <button type="button" className="lg-close" aria-label="关闭" onClick={onClose}>
            ×
          </button>
        </header>
        <div className="lg-body">
          {doc.sections.map((section) => (
            <section key={section.heading}>
              <h3>{section.heading}</h3>
              {section.paragraphs.map((paragraph, i) => (
                <p key={i}>{paragraph}</p>
              ))}
            </section>
          ))}
          <div className="lg-contact">
            <img src={serviceQr} alt="客服微信二维码" width={120} height={120} />
            <div>
              <strong>{OPERATOR_CONTACT.name}</strong>
              <p>客服电话 {OPERATOR_CONTACT.phone}</p>
              <p>微信扫码添加客服</p>
            </div>
          </div>
        </div>
      </article>
    </div>
  );
}
