import type { ReactNode } from 'react';
import './NavBar.css';

export interface NavBarProps {
  /** The view's own class for the bar, beside the shared one. */
  className: string;
  /** The brand or the way back, at the bar's start. */
  start: ReactNode;
  /** The view's items, at the bar's end. */
  children?: ReactNode;
}

/** The one bar at the top of every shell view: one place, one look, the view's own items in it. */
export function NavBar({ className, start, children }: NavBarProps) {
  return (
    <header className={`cv-nav ${className}`}>
      {start}
      {children}
    </header>
  );
}
