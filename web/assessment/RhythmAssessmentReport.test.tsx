import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { Participant } from '../records/trainingTypes';
import { installFakeHost, type FakeHost } from '../host/testing/fakeHost';
import { buildAssessmentRecord } from './assessmentRecord';
import RhythmAssessmentReport, { type RhythmAssessmentReportProps } from './RhythmAssessmentReport';
import { assessmentData, tapsOnEveryTarget } from './testData';

const pdf = vi.hoisted(() => ({
  captures: [] as Array<{ height: number; copyClass: string; inlined: boolean }>,
  pages: 0,
  gate: null as Promise<void> | null,
  fail: '',
}));

vi.mock('html2canvas', () => ({
  default: async (element: HTMLElement, options: { height: number; onclone: (d: Document) => void }) => {
    if (pdf.gate) await pdf.gate;
    if (pdf.fail) throw new Error(pdf.fail);
    const doc = document.implementation.createHTMLDocument('copy');
    doc.body.innerHTML = document.body.innerHTML;
    options.onclone(doc);
    const inlined = [...element.querySelectorAll('img')].every((img) => img.src.startsWith('data:'));
    pdf.captures.push({ height: options.height, copyClass: doc.getElementById(element.id)!.className, inlined });
    return { width: 2300, height: Math.floor(options.height * 1.25), toDataURL: () => 'data:image/jpeg;base64,' };
  },
}));

// jsdom fetches no pictures; the stand-in only marks them as carried inline
vi.mock('../host/inlineImages', () => ({
  inlineImages: async (root: HTMLElement) => {
    for (const img of root.querySelectorAll('img')) img.src = 'data:image/png;base64,';
  },
}));

vi.mock('jspdf', () => ({
  jsPDF: class {
    constructor() {
      pdf.pages = 1;
    }
    addImage() {}
    addPage() {
      pdf.pages += 1;
    }
    output() {
      return new Uint8Array([37, 80, 68, 70]).buffer;
    }
  },
}));

const START = '2027-03-03T17:05:00.000Z';

function participant(patch: Partial<Participant> = {}): Participant {
  return {
    id: 'p1', accountId: 'a', name: '小明', birthDate: '', gender: 'male', notes: '', archived: false,
    createdAt: '', updatedAt: '', ...patch,
  };
}

/** A steady completed run: taps alternate 10 ms early and late on every target. */
const steadyRecord = () =>
  buildAssessmentRecord('p1', assessmentData({ taps: tapsOnEveryTarget((k) => (k % 2 ? 10 : -10)) }), START);

function mount(props: Partial<RhythmAssessmentReportProps> = {}) {
  const handlers = { onRetry: vi.fn(), onDone: vi.fn(), onPrescribe: vi.fn(), onRetrySave: vi.fn() };
  const view = render(
    <RhythmAssessmentReport participant={participant()} session={steadyRecord()} {...handlers} {...props} />,
  );
  return { ...view, ...handlers };
}

let host: FakeHost | null = null;
afterEach(() => {
  host?.uninstall();
  host = null;
  pdf.captures = [];
  pdf.pages = 0;
  pdf.gate = null;
  pdf.fail = '';
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('RhythmAssessmentReport', () => {
  it('shows a conclusive adult report with the type, the band texts and the header time', () => {
    const { container } = mount();
    expect(screen.getByRole('heading', { name: '小明' })).toBeInTheDocument();
    expect(container.querySelector('.rar-meta')).toHaveTextContent(/^2027\/03\/04 01:05$/);
    expect(container.querySelector('.rar-body .rar-type')).toHaveTextContent('稳准型');
    expect(screen.getByText('大脑对「下一拍」的预测又准又稳')).toBeInTheDocument();
    expect(container.querySelector('.rar-band')).toHaveTextContent('成年人，生活中可能会这样');
    const left = container.querySelectorAll('.rar-left .rar-life-card');
    const right = container.querySelectorAll('.rar-right .rar-life-card');
    expect(left).toHaveLength(2);
    expect(right).toHaveLength(2);
    for (const card of [...left, ...right]) expect(card.querySelectorAll('li')).toHaveLength(5);
    expect(container.querySelector('.rar-ring-value')).toHaveTextContent('100%');
    expect(container.querySelector('.rar-tiles')).toHaveTextContent('多数时候正好');
    expect(container.querySelector('.rar-tiles')).toHaveTextContent('快慢波动±10 毫秒');
    expect(container.querySelectorAll('.beat-strip-dot')).toHaveLength(54);
    const detail = container.querySelector('.rar-detail')!;
    expect(detail.id).toBe(`${container.querySelector('.rar-body')!.id}-detail`);
    expect(detail).toHaveTextContent('跟上鼓点 100% · 多数时候 正好 · 快慢波动 ±10 毫秒');
  });

  it('shows six phrases per group for a child, and all ten on the PDF detail page', () => {
    const { container } = mount({ participant: participant({ birthDate: '2019-05-01' }) });
    expect(container.querySelector('.rar-meta')).toHaveTextContent('7 岁 · 2027/03/04 01:05');
    expect(container.querySelector('.rar-stage')).toHaveClass('child');
    for (const card of container.querySelectorAll('.rar-body .rar-life-card')) {
      expect(card.querySelectorAll('li')).toHaveLength(6);
    }
    const detailCards = container.querySelectorAll('.rar-detail-card');
    expect(detailCards).toHaveLength(4);
    for (const card of detailCards) expect(card.querySelectorAll('li')).toHaveLength(10);
  });

  it('holds back its conclusion for an interrupted run', () => {
    const record = buildAssessmentRecord('p1', assessmentData({ status: 'interrupted', elapsedMs: 22300 }), START);
    const { container } = mount({ session: record });
    expect(screen.getByText('本次没做完，做满一轮后才会出结论。')).toBeInTheDocument();
    expect(container.querySelector('.rar-type')).toHaveTextContent(/^—$/);
    expect(container.querySelector('.rar-ring-value')).toHaveTextContent(/^—$/);
    expect(container.querySelectorAll('.rar-life-card')).toHaveLength(0);
    expect(container.querySelector('.rar-detail')).toBeNull();
    expect(screen.queryByRole('button', { name: '生成训练处方' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '逐拍记录' }));
    expect(within(screen.getByRole('dialog', { name: '逐拍记录' })).getByText(/^已结算 20 个目标拍/)).toBeInTheDocument();
  });

  it('warns about device timing on a completed run with an untrusted tap', () => {
    const taps = tapsOnEveryTarget().map((tap, k) => (k === 3 ? { ...tap, source: 'wrist' as const, latencyMs: 300 } : tap));
    mount({ session: buildAssessmentRecord('p1', assessmentData({ inputMode: 'wrist', taps }), START) });
    expect(screen.getByText('设备记录有延迟或断开，结果可能不准。')).toBeInTheDocument();
  });

  it.each([
    ['a record of another participant', { participant: participant({ id: 'p2' }) }, '报告与当前学员不一致，请返回后重新打开。'],
    ['an incomplete record', { session: { ...steadyRecord(), rhythmAssessment: undefined } }, '这条记录缺少完整的节拍评估信息。'],
    ['a broken record of another participant', {
      participant: participant({ id: 'p2' }), session: { ...steadyRecord(), mode: 'practice' },
    }, '报告与当前学员不一致，请返回后重新打开。'],
  ])('shows only the unavailable box for %s', (_name, props, text) => {
    const { onDone } = mount(props as Partial<RhythmAssessmentReportProps>);
    expect(screen.getByRole('heading', { name: '暂时无法显示这份报告' })).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent(text);
    expect(screen.queryByRole('button', { name: '导出 PDF' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '返回训练首页' }));
    expect(onDone).toHaveBeenCalledTimes(1);
  });

  it('lists extra taps and misses in the per-beat record, and closes the modal three ways', () => {
    const taps = tapsOnEveryTarget((k) => (k === 7 ? null : 0));
    taps.push({ ...taps[4], atMs: taps[4].atMs + 200 });
    mount({ session: buildAssessmentRecord('p1', assessmentData({ taps }), START) });
    const open = () => fireEvent.click(screen.getByRole('button', { name: '逐拍记录' }));
    open();
    const dialog = screen.getByRole('dialog', { name: '逐拍记录' });
    expect(within(dialog).getByText('54 个目标拍 · 匹配 53 拍 · 漏拍 1 次 · 多拍 1 次')).toBeInTheDocument();
    const extraRow = within(dialog).getByRole('rowheader', { name: '第 5 拍 · 多拍' }).closest('tr')!;
    expect(extraRow).toHaveClass('is-extra');
    expect(extraRow).toHaveTextContent('多拍—');
    const missRow = within(dialog).getByRole('rowheader', { name: '第 8 拍' }).closest('tr')!;
    expect([...missRow.querySelectorAll('td')].map((td) => td.textContent)).toEqual(['8.333 秒', '—', '漏拍', '—']);

    fireEvent.click(within(dialog).getByRole('table'));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    open();
    fireEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    open();
    fireEvent.click(document.querySelector('.rar-modal-backdrop')!);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('hands the profile to the prescription once per click, and has no button without the hand-off', () => {
    const { onPrescribe, unmount } = mount();
    fireEvent.click(screen.getByRole('button', { name: '生成训练处方' }));
    expect(onPrescribe).toHaveBeenCalledTimes(1);
    expect(onPrescribe.mock.calls[0][0]).toMatchObject({ type: 'steady', meanMs: 0, sdMs: 10, missRate: 0, band: 'adult' });
    unmount();
    mount({ onPrescribe: undefined });
    expect(screen.queryByRole('button', { name: '生成训练处方' })).toBeNull();
  });

  it('offers to save again while the record is not stored', () => {
    const { onRetrySave, onRetry, rerender } = mount({ saveFailed: true });
    expect(screen.getByText('记录尚未保存到本机')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '重试保存' }));
    expect(onRetrySave).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: '再测一次' }));
    expect(onRetry).toHaveBeenCalledTimes(1);
    rerender(
      <RhythmAssessmentReport participant={participant()} session={steadyRecord()} onRetry={onRetry} onDone={vi.fn()} />,
    );
    expect(screen.queryByText('记录尚未保存到本机')).toBeNull();
  });
});

describe('RhythmAssessmentReport export', () => {
  async function exportOnce() {
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: /导出 PDF/ }));
    });
  }

  it('renders three pages and starts a download outside the desktop program', async () => {
    const createURL = vi.fn(() => 'blob:pdf');
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: createURL, revokeObjectURL: vi.fn() }));
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
    mount();
    await exportOnce();
    expect(await screen.findByRole('status')).toHaveTextContent('PDF 已开始下载。');
    // jsdom lays nothing out: the records page's measured height is checked in the desktop window
    expect(pdf.captures.map((c) => c.height)).toEqual([1080, expect.any(Number), expect.any(Number)]);
    expect(pdf.captures[0].copyClass).toContain('rar-export-copy');
    expect(pdf.captures[2].copyClass).toContain('rar-export-records');
    expect(pdf.captures.every((c) => c.inlined)).toBe(true);
    expect(pdf.pages).toBe(3);
    expect(createURL).toHaveBeenCalledTimes(1);
    expect((click.mock.contexts[0] as HTMLAnchorElement).download).toBe('节拍评估报告-小明-2027-03-04-01-05.pdf');
  });

  it('saves through the dialog in the desktop program, and says so when cancelled', async () => {
    let answer: string | null = '/home/u/报告.pdf';
    host = installFakeHost({ 'plugin:dialog|save': () => answer, 'plugin:fs|write_file': () => null });
    mount();
    await exportOnce();
    expect(await screen.findByRole('status')).toHaveTextContent('PDF 已保存到：/home/u/报告.pdf');
    expect(host.callsOf('plugin:dialog|save')[0].args).toEqual({
      options: { defaultPath: '节拍评估报告-小明-2027-03-04-01-05.pdf', filters: [{ name: 'PDF 报告', extensions: ['pdf'] }] },
    });
    answer = null;
    await exportOnce();
    expect(await screen.findByRole('status')).toHaveTextContent('已取消导出。');
    expect(host.callsOf('plugin:fs|write_file')).toHaveLength(1);
  });

  const untrusted = () => tapsOnEveryTarget().map((tap, k) => (k === 3 ? { ...tap, source: 'wrist' as const, latencyMs: 300 } : tap));
  it.each([
    ['an unfinished', () => assessmentData({ status: 'interrupted', elapsedMs: 22300 }), 'PDF 没有第 2 页（详细解读）：本次没做完，还没有结论。'],
    ['an untrusted', () => assessmentData({ inputMode: 'wrist', taps: untrusted() }), 'PDF 没有第 2 页（详细解读）：设备记录有延迟或断开，没有可靠的结论。'],
  ])('%s report exports without page 2 and says why', async (_name, data, note) => {
    host = installFakeHost({ 'plugin:dialog|save': () => '/home/u/报告.pdf', 'plugin:fs|write_file': () => null });
    mount({ session: buildAssessmentRecord('p1', data(), START) });
    await exportOnce();
    expect(await screen.findByRole('status')).toHaveTextContent(`PDF 已保存到：/home/u/报告.pdf ${note}`);
    expect(pdf.captures.map((c) => c.copyClass.includes('rar-export-records'))).toEqual([false, true]);
  });

  it('ignores a second export while one runs and disables the other actions', async () => {
    let open!: () => void;
    pdf.gate = new Promise((done) => {
      open = done;
    });
    host = installFakeHost({ 'plugin:dialog|save': () => null });
    mount();
    await exportOnce();
    const busy = screen.getByRole('button', { name: '正在生成 PDF…' });
    expect(busy).toBeDisabled();
    expect(screen.getByRole('button', { name: '再测一次' })).toBeDisabled();
    expect(screen.getByRole('button', { name: '逐拍记录' })).toBeEnabled();
    await act(async () => {
      fireEvent.click(busy);
    });
    await act(async () => {
      open();
    });
    expect(await screen.findByRole('status')).toHaveTextContent('已取消导出。');
    expect(pdf.captures).toHaveLength(3);
  });

  it.each([
    ['a rendering failure', () => { pdf.fail = 'canvas too large'; }, '导出失败：canvas too large'],
    ['an error text from the shell', () => {
      host = installFakeHost({ 'plugin:dialog|save': () => '/x.pdf', 'plugin:fs|write_file': () => Promise.reject('denied') });
    }, '导出失败：请重试。'],
  ])('shows %s as an error line', async (_name, arrange, text) => {
    arrange();
    mount();
    await exportOnce();
    const alerts = await screen.findAllByRole('alert');
    expect(alerts.at(-1)).toHaveTextContent(text);
    expect(screen.getByRole('button', { name: /导出 PDF/ })).toBeEnabled();
  });
});
