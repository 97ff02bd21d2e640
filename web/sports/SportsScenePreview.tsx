// A page of its own that shows the look of the two ball sports side by side.
import { useEffect, useRef } from 'react';
import type { BallKind } from './sportsBallModel';
import { mountPreviewScene } from './previewScene';
import './SportsScenePreview.css';

export function SportsScenePanel({ kind }: { kind: BallKind }) {
  const canvasHolder = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const holder = canvasHolder.current;
    if (!holder) return undefined;
    try {
      return mountPreviewScene(holder, kind);
    } catch (failure) {
      // a page without WebGL shows the empty panel
      console.error(failure);
      return undefined;
    }
  }, [kind]);
  return (
    <section className={`sports-scene-panel ${kind}`}>
      <div ref={canvasHolder} className="sports-scene-canvas" />
    </section>
  );
}

export default function SportsScenePreview() {
  return (
    <main className="sports-scene-preview">
      <SportsScenePanel kind="basketball" />
      <SportsScenePanel kind="soccer" />
    </main>
  );
}
