import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { OrgBrand } from './OrgBrand';
import { OrgStudio } from './OrgStudio';
import { loadOrgProfile, orgProfileKey } from '../accounts/orgProfile';
import { useOrgProfile } from './useOrgProfile';

// jsdom cannot decode pictures; redrawing is covered by its own pure parts.
vi.mock('./imageDownscale', async (original) => ({
  ...(await original<typeof import('./imageDownscale')>()),
  downscaleImageDataUrl: async (dataUrl: string) => dataUrl,
}));

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

function LiveBrand() {
  return <OrgBrand profile={useOrgProfile()} />;
}

const file = (bytes: number) => new File([new Uint8Array(bytes)], 'logo.png', { type: 'image/png' });

describe('OrgBrand', () => {
  it.each([
    // without an organisation the program's name stands once, not over a second "Tempovia"
    { name: '', text: 'Tempovia', line: null, app: true },
    { name: '   ', text: 'Tempovia', line: null, app: true },
    { name: '星光琴行', text: '星光琴行', line: 'Tempovia · 机构版', app: false, mark: '星' },
  ])('brands "$name"', ({ name, text, line, app, mark }) => {
    const { container } = render(<OrgBrand profile={{ name }} />);
    expect(container.querySelector('.rp-org-name')).toHaveTextContent(text);
    expect(container.querySelector('.rp-org-line')?.textContent ?? null).toBe(line);
    expect(container.querySelector('.rp-org-logo')!.classList.contains('app')).toBe(app);
    if (mark) expect(container.querySelector('.rp-org-mark')).toHaveTextContent(mark);
  });
});

describe('OrgStudio', () => {
  it('saves the trimmed name and the chosen colour, and readers follow at once', () => {
    render(
      <>
        <OrgStudio />
        <LiveBrand />
      </>,
    );
    expect(screen.getAllByText('你的机构名称').length).toBeGreaterThan(0);
    expect(screen.getByRole('button', { name: '#13a3a8' })).toHaveAttribute('aria-pressed', 'true');
    fireEvent.change(screen.getByPlaceholderText('输入机构名称'), { target: { value: '  星光  ' } });
    fireEvent.click(screen.getByText('保存'));
    expect(loadOrgProfile()).toEqual({ name: '星光' });
    expect(screen.getByText('已保存')).toHaveClass('ok');
    expect(document.querySelector('.rp-org-name')).toHaveTextContent('星光');

    fireEvent.click(screen.getByRole('button', { name: '#e23b3b' }));
    expect(screen.queryByText('已保存')).toBeNull();
    fireEvent.click(screen.getByText('保存'));
    expect(loadOrgProfile()).toEqual({ name: '星光', color: '#e23b3b' });
  });

  it.each([
    { bytes: 600001, refused: true },
    { bytes: 600000, refused: false },
  ])('handles a picture of $bytes bytes', async ({ bytes, refused }) => {
    render(<OrgStudio />);
    await act(async () => {
      fireEvent.change(screen.getByLabelText('机构 Logo'), { target: { files: [file(bytes)] } });
    });
    if (refused) {
      expect(screen.getByText('图片太大，请换一张 600KB 以内的图片')).toHaveClass('bad');
    } else {
      await waitFor(() => expect(screen.getByRole('button', { name: '移除机构 Logo' })).toBeInTheDocument());
    }
  });

  it('keeps the stored profile and the edits when storage refuses the save', () => {
    localStorage.setItem(orgProfileKey, '{"name":"旧名"}');
    render(<OrgStudio />);
    fireEvent.change(screen.getByPlaceholderText('输入机构名称'), { target: { value: '新名' } });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    fireEvent.click(screen.getByText('保存'));
    expect(screen.getByText('保存失败，请换一张更小的 Logo')).toHaveClass('bad');
    expect(screen.getByPlaceholderText('输入机构名称')).toHaveValue('新名');
    vi.restoreAllMocks();
    expect(loadOrgProfile()).toEqual({ name: '旧名' });
  });
});
