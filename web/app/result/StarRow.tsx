import './StarRow.css';

export interface StarRowProps {
  /** Lit stars, 0 to 3. */
  count: number;
  size?: 'big' | 'card';
}

/** Three stars, the first `count` lit; on the page they pop in one after another. */
export function StarRow({ count, size = 'big' }: StarRowProps) {
  return (
    <div className={`rs-stars ${size}`} role="img" aria-label={`${count} 颗星`}>
      {[0, 1, 2].map((i) => (
        <span key={i} className={`rs-star${i < count ? ' lit' : ''}`} aria-hidden="true">
          ★
        </span>
      ))}
    </div>
  );
}
