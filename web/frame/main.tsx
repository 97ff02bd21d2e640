import { createRoot } from 'react-dom/client';

// Placeholder entry; the front-end frame replaces it with the gate tree.
document.title = 'Tempovia';
const root = document.getElementById('root');
if (root) createRoot(root).render(<div className="cv-loading">Tempovia</div>);
