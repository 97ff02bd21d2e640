import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Participant } from '../records/trainingTypes';
import MembersView from './MembersView';

const person = (id: string, name: string, birthDate?: string): Participant => ({
  id,
  accountId: 'a',
  name,
  birthDate,
  gender: 'female',
  notes: '',
  archived: false,
  createdAt: '2026-01-01T00:00:00.000Z',
  updatedAt: '2026-01-01T00:00:00.000Z',
});

const people = [person('p1', 'Amy Lee', '2015-04-02'), person('p2', '王小明', '2016-09-09'), person('p3', '李华', '2015-11-30')];

function renderView(add = vi.fn().mockResolvedValue(undefined), participants = people) {
  const select = vi.fn();
  render(<MembersView participants={participants} counts={new Map([['p2', 2]])} selectedId="p2" select={select} add={add} />);
  return { add, select };
}

const listNames = () =>
  within(document.querySelector('.rhythm-member-list') as HTMLElement)
    .queryAllByRole('button')
    .map((b) => b.querySelector('strong')?.textContent);

describe('MembersView list', () => {
  it('lists participants by Chinese collation with their session counts and the selection', async () => {
    const { select } = renderView();
    expect(listNames()).toEqual(['李华', '王小明', 'Amy Lee']);
    const selected = screen.getByRole('button', { name: /王小明/ });
    expect(selected).toHaveClass('selected');
    expect(selected).toHaveTextContent('2次训练');
    await userEvent.click(screen.getByRole('button', { name: /李华/ }));
    expect(select).toHaveBeenCalledWith('p3');
  });

  it.each([
    ['  amy ', ['Amy Lee']],
    ['2015', ['李华', 'Amy Lee']],
    ['小明', ['王小明']],
  ])('searching %j lists %j', async (query, expected) => {
    renderView();
    await userEvent.type(screen.getByLabelText('搜索训练对象'), query);
    expect(listNames()).toEqual(expected);
  });

  it('says when nothing matches and when there is nobody', async () => {
    renderView();
    await userEvent.type(screen.getByLabelText('搜索训练对象'), ' 张 ');
    expect(screen.getByText('没有找到「张」')).toBeInTheDocument();
  });

  it('says there is nobody yet', () => {
    renderView(undefined, []);
    expect(screen.getByText('还没有训练对象')).toBeInTheDocument();
  });
});

describe('MembersView form', () => {
  it('asks for a gender, then a valid date, before saving', async () => {
    const { add } = renderView();
    await userEvent.type(screen.getByRole('textbox', { name: '姓名' }), '小红');
    await userEvent.click(screen.getByRole('button', { name: '保存并开始训练' }));
    expect(screen.getByRole('alert')).toHaveTextContent('请选择性别');
    await userEvent.click(screen.getByRole('radio', { name: '女' }));
    await userEvent.type(screen.getByLabelText('出生年份'), '2015');
    await userEvent.type(screen.getByLabelText('出生月份'), '2');
    await userEvent.type(screen.getByLabelText('出生日'), '30');
    await userEvent.click(screen.getByRole('button', { name: '保存并开始训练' }));
    expect(screen.getByRole('alert')).toHaveTextContent('出生日期不对，请检查年月日');
    expect(add).not.toHaveBeenCalled();
  });

  it('saves the trimmed name, the padded date and the gender, then empties the form', async () => {
    const { add } = renderView();
    await userEvent.type(screen.getByRole('textbox', { name: '姓名' }), '  小红 ');
    await userEvent.type(screen.getByLabelText('出生年份'), '2015');
    expect(screen.getByLabelText('出生月份')).toHaveFocus();
    await userEvent.type(screen.getByLabelText('出生月份'), '02');
    expect(screen.getByLabelText('出生日')).toHaveFocus();
    await userEvent.type(screen.getByLabelText('出生日'), '28');
    expect(screen.getByText(/岁/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('radio', { name: '男' }));
    await userEvent.click(screen.getByRole('button', { name: '保存并开始训练' }));
    expect(add).toHaveBeenCalledWith('小红', '2015-02-28', 'male');
    expect(screen.getByRole('textbox', { name: '姓名' })).toHaveValue('');
    expect(screen.getByLabelText('出生年份')).toHaveValue('');
    expect(screen.getByRole('radio', { name: '男' })).toHaveAttribute('aria-checked', 'false');
  });

  it('keeps the focus on the month after a 1, and saves without a date when all date fields are empty', async () => {
    const { add } = renderView();
    await userEvent.type(screen.getByLabelText('出生月份'), '1');
    expect(screen.getByLabelText('出生月份')).toHaveFocus();
    await userEvent.clear(screen.getByLabelText('出生月份'));
    await userEvent.type(screen.getByRole('textbox', { name: '姓名' }), '小兰');
    await userEvent.click(screen.getByRole('radio', { name: '女' }));
    await userEvent.click(screen.getByRole('button', { name: '保存并开始训练' }));
    expect(add).toHaveBeenCalledWith('小兰', undefined, 'female');
  });

  it('shows the store’s failure and keeps what was typed', async () => {
    const add = vi.fn().mockRejectedValueOnce(new Error('主数据文件保存失败，请检查本机存储空间后重试')).mockRejectedValueOnce({});
    renderView(add);
    await userEvent.type(screen.getByRole('textbox', { name: '姓名' }), '小红');
    await userEvent.click(screen.getByRole('radio', { name: '女' }));
    await userEvent.click(screen.getByRole('button', { name: '保存并开始训练' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('主数据文件保存失败，请检查本机存储空间后重试');
    expect(screen.getByRole('textbox', { name: '姓名' })).toHaveValue('小红');
    await userEvent.click(screen.getByRole('button', { name: '保存并开始训练' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('训练对象保存失败。');
    expect(screen.getByRole('button', { name: '保存并开始训练' })).toBeEnabled();
  });
});
