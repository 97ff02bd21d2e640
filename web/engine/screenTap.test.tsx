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

function Pads({ onTap }: { onTap: (pad: string, time: number) => void }) {
  return (
    <>
      {['left', 'right'].map((pad) => (
        <button key={pad} type="button" {...screenTapHandlers<HTMLButtonElement>((time) => onTap(pad, time))}>{pad}</button>
      ))}
    </>
  );
}

const press = (fields: object) => Object.assign(new Event('pointerdown', { bubbles: true, cancelable: true }), fields);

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

  it('ignores a secondary button', () => {
    const onTap = vi.fn();
    render(<Pad onTap={onTap} />);
    fireEvent(screen.getByRole('button'), press({ button: 2 }));
    expect(onTap).not.toHaveBeenCalled();
  });

  // jsdom has no PointerEvent: a plain event carries the pointer's fields.
  type Finger = [pad: 'left' | 'right', pointerId: number, isPrimary: boolean, at: number];
  it.each<[string, Finger[], Array<[string, number]>]>([
    ['two fingers on two pads at once', [['left', 1, true, 5000], ['right', 2, false, 5000]], [['left', 5000], ['right', 5000]]],
    ['a second finger while the first is held', [['left', 1, true, 5000], ['right', 2, false, 5040]], [['left', 5000], ['right', 5040]]],
    ['two fingers on one pad', [['left', 1, true, 5000], ['left', 2, false, 5010]], [['left', 5000], ['left', 5010]]],
    ['a pen after a mouse', [['right', 1, true, 5000], ['left', 7, true, 5100]], [['right', 5000], ['left', 5100]]],
  ])('takes every finger\'s press as a tap: %s', (_name, fingers, taps) => {
    const onTap = vi.fn();
    render(<Pads onTap={onTap} />);
    for (const [pad, pointerId, isPrimary, at] of fingers) {
      installed.clock.now = at;
      fireEvent(screen.getByRole('button', { name: pad }), press({ button: 0, pointerId, isPrimary }));
    }
    expect(onTap.mock.calls).toEqual(taps);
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
