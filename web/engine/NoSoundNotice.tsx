import { useSoundOutput } from './soundOutput';
import './NoSoundNotice.css';

/** The word that no sound will be heard, shown only when the computer has no sound output. */
export function NoSoundNotice({ text }: { text: string }) {
  if (useSoundOutput() !== 'missing') return null;
  return (
    <p className="cv-no-sound" role="alert">
      <span aria-hidden="true">🔇 </span>
      {text}
    </p>
  );
}
