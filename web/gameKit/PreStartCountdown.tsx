import './PreStartCountdown.css';

export function PreStartCountdown({ value, title }: { value: number; title: string }) {
  return (
    <div className="training-screen countdown">
      <div className="countdown-title">
        {title}
        <small>即将开始</small>
      </div>
      <strong key={value} className="countdown-number">{value}</strong>
    </div>
  );
}
