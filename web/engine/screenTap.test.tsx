import { fireEvent, render, screen } from '@testing-library/react';
import { engineScreenTapHandlers, screenTapHandlers } from './screenTap';
import { installFakeClock, type InstalledClock } from './testing/fakeClock';

let installed: InstalledClock;
beforeEach(() => {
  installed = installFakeClock();
  installed.clock.now = 5000;
});
afterEach(() => installed.restore());

function Pad({ onTap }: { onTap: (time: number) => void }) {
  return <button type="button" {...screenTapHandlers<HTMLButtonElement>((time) => onTap(time))}>拍</button>;
}

describe('screen taps', () => {
  it('takes a tap on the press at its own time stamp, not on the release', () => {
    const onTap = vi.fn();
    render(<Pad onTap={onTap} />);
    fireEvent.pointerDown(screen.getByRole('button'), { button: 0 });
    installed.clock.now = 5120;
    fireEvent.pointerUp(screen.getByRole('button'), { button: 0 });
    fireEvent.click(screen.getByRole('button'), { detail: 1 });
    expect(onTap.mock.calls).toEqual([[5000]]);
  });

  it.each([
    ['a secondary button', { button: 2 }],
    ['a second finger', { button: 0, isPrimary: false }],
  ])('ignores %s', (_name, init) => {
    const onTap = vi.fn();
    render(<Pad onTap={onTap} />);
    const event = new Event('pointerdown', { bubbles: true, cancelable: true });
    Object.assign(event, init);
    fireEvent(screen.getByRole('button'), event);
    expect(onTap).not.toHaveBeenCalled();
  });

  it('takes a keyboard activation, which has no press, as a tap', () => {
    const onTap = vi.fn();
    render(<Pad onTap={onTap} />);
    fireEvent.click(screen.getByRole('button'), { detail: 0 });
    expect(onTap.mock.calls).toEqual([[5000]]);
  });

  it('hands an engine the tap time and marks it a screen tap', () => {
    const tap = vi.fn();
    render(<div {...engineScreenTapHandlers(tap)}>area</div>);
    fireEvent.pointerDown(screen.getByText('area'), { button: 0 });
    expect(tap).toHaveBeenCalledWith(5000, { inputSource: 'screen' });
  });
});
