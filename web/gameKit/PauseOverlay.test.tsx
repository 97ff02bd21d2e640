import { fireEvent, render, screen } from '@testing-library/react';
import type { RhythmTrial } from '../engine';
import { PauseDialog, PauseOverlay, type PausableRound } from './PauseOverlay';

function round(fields: Partial<PausableRound> = {}): PausableRound {
  return {
    paused: false, pauseReason: '', leadIn: 0, trials: [],
    pause: vi.fn(), resume: vi.fn(async () => undefined), finishNow: vi.fn(), ...fields,
  };
}
const trial = (correct: boolean) => ({ correct }) as RhythmTrial;

describe('PauseOverlay', () => {
  it('turns the first Escape into one pause and ignores repeats and later presses', () => {
    const rhythm = round();
    const { rerender } = render(<PauseOverlay rhythm={rhythm} cancel={vi.fn()} />);
    fireEvent.keyDown(window, { code: 'Escape', repeat: true });
    expect(rhythm.pause).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { code: 'Escape' });
    expect(rhythm.pause).toHaveBeenCalledTimes(1);
    expect(rhythm.pause).toHaveBeenCalledWith();
    const paused = { ...rhythm, paused: true, pauseReason: '休息一下，准备好后继续。' };
    rerender(<PauseOverlay rhythm={paused} cancel={vi.fn()} />);
    fireEvent.keyDown(window, { code: 'Escape' });
    expect(rhythm.pause).toHaveBeenCalledTimes(1);
    expect(rhythm.resume).not.toHaveBeenCalled();
  });

  it('shows the lead-in while running and the dialog with focus while paused', () => {
    const { rerender } = render(<PauseOverlay rhythm={round({ leadIn: 3 })} cancel={vi.fn()} />);
    expect(screen.getByLabelText('预备 3')).toBeInTheDocument();
    rerender(<PauseOverlay rhythm={round({ paused: true, pauseReason: '原因', trials: [trial(true), trial(false), trial(true)] })} cancel={vi.fn()} />);
    const dialog = screen.getByRole('dialog', { name: '休息一下' });
    expect(dialog).toHaveClass('adventure-pause');
    expect(dialog).toHaveFocus();
    expect(dialog).toHaveTextContent('节拍、进度已暂停');
    expect(dialog).toHaveTextContent('原因');
    expect(dialog).toHaveTextContent('2已命中');
    expect(screen.queryByLabelText('预备 3')).toBeNull();
  });

  it('disables saving without trials, and its buttons call the round', () => {
    const cancel = vi.fn();
    const rhythm = round({ paused: true });
    const { rerender } = render(<PauseOverlay rhythm={rhythm} cancel={cancel} />);
    expect(screen.getByRole('button', { name: '结束并保存本次练习' })).toBeDisabled();
    expect(screen.getByRole('button', { name: '继续训练' })).toBeEnabled();
    fireEvent.click(screen.getByRole('button', { name: '放弃本局并返回' }));
    expect(cancel).toHaveBeenCalledWith();
    fireEvent.click(screen.getByRole('button', { name: '继续训练' }));
    expect(rhythm.resume).toHaveBeenCalled();
    rerender(<PauseOverlay rhythm={{ ...rhythm, trials: [trial(false)] }} cancel={cancel} />);
    fireEvent.click(screen.getByRole('button', { name: '结束并保存本次练习' }));
    expect(rhythm.finishNow).toHaveBeenCalled();
  });

  it('keeps clicks, Space, Enter and Tab inside the dialog', () => {
    const behind = vi.fn();
    render(
      <div onClick={behind}>
        <PauseOverlay rhythm={round({ paused: true, trials: [trial(true)] })} cancel={vi.fn()} />
      </div>,
    );
    const dialog = screen.getByRole('dialog');
    fireEvent.click(dialog);
    expect(behind).not.toHaveBeenCalled();
    expect(fireEvent.keyDown(dialog, { key: ' ' })).toBe(false);
    expect(fireEvent.keyDown(dialog, { key: 'Enter' })).toBe(false);
    const first = screen.getByRole('button', { name: '继续训练' });
    const last = screen.getByRole('button', { name: '放弃本局并返回' });
    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(first).toHaveFocus();
    fireEvent.keyDown(first, { key: 'Tab', shiftKey: true });
    expect(last).toHaveFocus();
  });
});

describe('PauseDialog', () => {
  it('takes a game\'s name, caption and alert, and focuses its first enabled choice again when the heading changes', () => {
    const choices = [
      { label: '不可选', disabled: true, choose: vi.fn() },
      { label: '继续', choose: vi.fn() },
    ];
    const { rerender } = render(
      <PauseDialog heading="暂停了？" label="暂停" caption="第 1 关" reason="说明" choices={choices} alert="出错了" focusFirstChoice />,
    );
    const dialog = screen.getByRole('dialog', { name: '暂停' });
    expect(dialog).toHaveTextContent('第 1 关');
    expect(screen.getByRole('alert')).toHaveTextContent('出错了');
    expect(screen.queryByText('已命中')).toBeNull();
    expect(screen.getByRole('button', { name: '继续' })).toHaveFocus();
    screen.getByRole('dialog').focus();
    rerender(<PauseDialog heading="再想想？" choices={choices} focusFirstChoice />);
    expect(screen.getByRole('dialog', { name: '再想想？' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '继续' })).toHaveFocus();
    fireEvent.click(screen.getByRole('button', { name: '继续' }));
    expect(choices[1].choose).toHaveBeenCalledTimes(1);
  });
});
