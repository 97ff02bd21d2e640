import { act, render, screen } from '@testing-library/react';
import { ColorMonster } from './ColorMonster';

const fur = vi.hoisted(() => ({
  ready: new Set<string>(),
  attempts: [] as Array<{ resolve: () => void; reject: (e: Error) => void }>,
}));

vi.mock('./furCanvas', () => ({
  FUR_SIZE: 384,
  getFurCanvas: (id: string) => (fur.ready.has(id) ? document.createElement('canvas') : undefined),
  prepareFurCanvases: () =>
    new Promise<void>((resolve, reject) => {
      fur.attempts.push({ resolve, reject });
    }),
}));

const drawn: string[] = [];
beforeEach(() => {
  fur.ready.clear();
  fur.attempts.length = 0;
  drawn.length = 0;
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    return { clearRect: () => undefined, drawImage: () => drawn.push(this.dataset.color ?? '') } as unknown as CanvasRenderingContext2D;
  } as unknown as HTMLCanvasElement['getContext']);
});
afterEach(() => vi.restoreAllMocks());

const monster = (name: string) => screen.getByRole('img', { name });

describe('ColorMonster', () => {
  it('shows the colour disc until its fur is ready, then the fur', async () => {
    render(<ColorMonster color="pink" />);
    expect(monster('粉色毛球')).toHaveAttribute('data-fallback', 'true');
    expect(monster('粉色毛球').style.background).toContain('radial-gradient');
    fur.ready.add('pink');
    await act(async () => fur.attempts[0].resolve());
    expect(monster('粉色毛球')).toHaveAttribute('data-fallback', 'false');
    expect(drawn).toEqual(['pink']);
  });

  it('redraws when its colour changes', async () => {
    fur.ready.add('green');
    const view = render(<ColorMonster color="green" />);
    expect(monster('绿色毛球')).toHaveAttribute('data-fallback', 'false');
    view.rerender(<ColorMonster color="blue" />);
    expect(monster('蓝色毛球')).toHaveAttribute('data-fallback', 'true');
    fur.ready.add('blue');
    await act(async () => fur.attempts[0].resolve());
    expect(monster('蓝色毛球')).toHaveAttribute('data-fallback', 'false');
    expect(drawn).toEqual(['green', 'blue']);
  });

  it('leaves a failed preparation to the next monster that mounts', async () => {
    render(<ColorMonster color="rose" />);
    await act(async () => fur.attempts[0].reject(new Error('Fur canvas unavailable')));
    expect(monster('玫红色毛球')).toHaveAttribute('data-fallback', 'true');
    expect(fur.attempts).toHaveLength(1);
    render(<ColorMonster color="mint" />);
    expect(fur.attempts).toHaveLength(2);
  });
});
