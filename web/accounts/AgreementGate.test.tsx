import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { FakeStorage, installFakeStorage } from '../host/testing/fakeStorage';
import AgreementGate from './AgreementGate';

let storage: FakeStorage;
let restore: () => void;
beforeEach(() => {
  storage = new FakeStorage();
  restore = installFakeStorage(storage);
});
afterEach(() => restore());

const checkLabel = () => screen.getByRole('checkbox').closest('label')!;

describe('AgreementGate', () => {
  it('warns while unticked, clears the warning on any change, then stores and agrees', async () => {
    const onAgree = vi.fn();
    render(<AgreementGate onAgree={onAgree} />);
    expect(screen.getByRole('heading', { name: '欢迎使用Tempovia' })).toBeInTheDocument();
    const go = screen.getByRole('button', { name: '同意并开始' });
    expect(go).toHaveClass('lg-go');
    await userEvent.click(go);
    await userEvent.click(go);
    expect(checkLabel()).toHaveClass('lg-check', 'warn');
    expect(onAgree).not.toHaveBeenCalled();
    expect(storage.getItem('cv-rhythm-agreement')).toBeNull();

    await userEvent.click(screen.getByRole('checkbox'));
    expect(checkLabel()).not.toHaveClass('warn');
    await userEvent.click(go);
    expect(onAgree).toHaveBeenCalledTimes(1);
    expect(storage.getItem('cv-rhythm-agreement')).toBe('1');
  });

  it('still lets the user in when the acceptance cannot be stored', async () => {
    storage.setQuota(0);
    const onAgree = vi.fn();
    render(<AgreementGate onAgree={onAgree} />);
    await userEvent.click(screen.getByRole('checkbox'));
    await userEvent.click(screen.getByRole('button', { name: '同意并开始' }));
    expect(onAgree).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['《用户协议》', '用户协议', '一、协议双方'],
    ['《隐私政策》', '隐私政策', '一、我们收集哪些信息'],
  ])('opens %s without touching the box; Escape closes it', async (button, title, firstHeading) => {
    render(<AgreementGate onAgree={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: button }));
    const dialog = screen.getByRole('dialog', { name: title });
    expect(dialog).toHaveClass('lg-mask');
    expect(dialog).toHaveAttribute('aria-modal', 'true');
    expect(screen.getByRole('heading', { name: firstHeading })).toBeInTheDocument();
    expect(screen.getByText('生效日期：2026 年 12 月 3 日')).toBeInTheDocument();
    expect(screen.getByAltText('客服微信二维码')).toBeInTheDocument();
    expect(screen.getByText('微信扫码添加客服')).toBeInTheDocument();
    expect(screen.getByRole('checkbox')).not.toBeChecked();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('checkbox')).not.toBeChecked();
  });

  it('closes the document from the mask or the close button, not from inside the document', async () => {
    render(<AgreementGate onAgree={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: '《用户协议》' }));
    await userEvent.click(screen.getByText('一、协议双方'));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('dialog'));
    expect(screen.queryByRole('dialog')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: '《隐私政策》' }));
    await userEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
