import { feedbackErrorMs, feedbackTitle, meterPercent } from './feedbackParse';
import { timingColors } from './timingColors';
import './FeedbackText.css';

export interface FeedbackTextProps {
  text: string;
  /** A grade of the engine (`perfect`, `early`, …) or a game's own class. */
  tone: string;
}

/** A hit's short title, with an early/late meter when the text names a timing error. */
export function FeedbackText({ text, tone }: FeedbackTextProps) {
  const error = feedbackErrorMs(text);
  const classes = ['rp-fb', tone, error !== null && 'with-meter'].filter(Boolean).join(' ');
  return (
    <strong className={classes}>
      <span className="rp-fb-title">{feedbackTitle(text)}</span>
      {error !== null && (
        <span className="rp-fb-meter" aria-hidden="true">
          <span className="rp-fb-word" style={{ color: timingColors.early }}>早</span>
          <span className="rp-fb-bar">
            <span className="rp-fb-zone" />
            <span className="rp-fb-marker" style={{ left: `${meterPercent(error)}%` }} />
          </span>
          <span className="rp-fb-word" style={{ color: timingColors.late }}>晚</span>
        </span>
      )}
    </strong>
  );
}
